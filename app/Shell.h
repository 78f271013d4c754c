// Handing folders, documents and web addresses to the desktop, and shutting the computer down.
//
// The program uses TSystemShell; tests replace it with a recording fake.
// Threads: any thread; the calls return at once and never wait for the started program.
#pragma once

#include <string>
#include <vector>

class IShell {
public:
  virtual ~IShell() = default;
  // Opens a folder, a document or a web address with the desktop's default program. False when the
  // opener could not be started.
  virtual bool OpenDocument(const std::string& ATarget) = 0;
  // Asks the system to power off (never forced). False when the request could not be started.
  virtual bool PowerOff() = 0;
  // Plays a sound file with the system's sound player without waiting for it. False when no player
  // could be started (also by default: a shell without sound).
  virtual bool PlaySound(const std::string&) { return false; }
};

// Starts "xdg-open <target>" and "systemctl poweroff" with an argument vector (never through a shell);
// the started process is reaped by a detached thread.
class TSystemShell : public IShell {
public:
  bool OpenDocument(const std::string& ATarget) override;
  bool PowerOff() override;
  // The first of the desktop's sound players that starts: "paplay", "pw-play", "aplay".
  bool PlaySound(const std::string& AFileName) override;

  // Starts AArguments[0] (searched in PATH) with the arguments; false when it could not be started.
  static bool Launch(const std::vector<std::string>& AArguments);
};
