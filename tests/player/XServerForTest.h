// A private X server (Xvfb) for the tests that need real X windows, and windows on it.
#pragma once

#include <cstdint>
#include <string>

namespace player_test {

class TestXServer {
public:
  TestXServer() = default;
  TestXServer(const TestXServer&) = delete;
  TestXServer& operator=(const TestXServer&) = delete;
  // Stops the server (by its process id) and closes the connection.
  ~TestXServer();

  // Starts Xvfb on a display that the server itself finds free and connects to that server only; false
  // with Error set when that fails.
  bool Start();
  std::string DisplayName() const { return FDisplayName; }
  // A mapped top-level window of that size; 0 on failure.
  std::uintptr_t CreateWindow(int AWidth, int AHeight);
  // Paints the whole window with a pixel value (0xRRGGBB on the 24-bit screen), as a foreign drawing would.
  void FillWindow(std::uintptr_t AWindow, unsigned long APixel);
  void ResizeWindow(std::uintptr_t AWindow, int AWidth, int AHeight);
  // Destroys a window of any client, as another program that closes it by force does.
  void DestroyWindow(std::uintptr_t AWindow);
  // Ends the server at once, as a logout that ends the display does: every other client's connection
  // breaks. This object's own connection is closed first.
  void Kill();
  // The pixel value at AX, AY of the window as the server holds it.
  unsigned long Pixel(std::uintptr_t AWindow, int AX, int AY);
  std::string Error;

private:
  int FPid = -1;
  std::string FDisplayName;
  void* FDisplay = nullptr;  // Xlib's Display of our connection
};

}  // namespace player_test
