#include "tests/player/PlayerConnectionCut.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>

#include "Src/FFmpegLoader/SdlApi.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace player_test {

namespace {

// The X connection of the player's SDL (its event connection); nullptr when it has none.
Display* PlayerDisplay() {
  // The player loaded SDL (privately); its own copy is asked.
  void* library = ::dlopen("libSDL-1.2.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  using GetWMInfo = int (*)(SDL_SysWMinfo*);
  auto getInfo = reinterpret_cast<GetWMInfo>(::dlsym(library, "SDL_GetWMInfo"));
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  Display* display = getInfo != nullptr && getInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11
                         ? info.info.x11.display
                         : nullptr;
  ::dlclose(library);
  return display;
}

// The armed cut; all fields under Lock.
struct TArmedCut {
  std::mutex Lock;
  bool Armed = false;
  TPlayerDisplayCall Call = TPlayerDisplayCall::ShowOverlay;
  int CallsLeft = 0;
  std::function<void()> Inside;
};

TArmedCut& ArmedCut() {
  static TArmedCut cut;
  return cut;
}

std::atomic<bool> Installed{false};
decltype(sdl::SDL_DisplayYUVOverlay) RealShowOverlay = nullptr;  // set before Installed
decltype(sdl::SDL_CreateYUVOverlay) RealMakeOverlay = nullptr;

// True when this call of ACall is the armed one (the cut is then disarmed and AInside gets its action).
bool TakeArmedCall(TPlayerDisplayCall ACall, std::function<void()>& AInside) {
  TArmedCut& cut = ArmedCut();
  std::lock_guard<std::mutex> guard(cut.Lock);
  if (!cut.Armed || cut.Call != ACall || --cut.CallsLeft > 0) return false;
  cut.Armed = false;
  AInside = std::move(cut.Inside);
  return true;
}

void MeetCutIfArmed(TPlayerDisplayCall ACall) {
  std::function<void()> inside;
  if (!TakeArmedCall(ACall, inside)) return;
  if (inside) inside();
  if (Display* display = PlayerDisplay()) {
    ::shutdown(ConnectionNumber(display), SHUT_RDWR);
    XSync(display, False);  // meets the cut: Xlib calls the process's I/O error handler here
  }
}

int SDLCALL ShowOverlay(SDL_Overlay* AOverlay, SDL_Rect* ARect) {
  MeetCutIfArmed(TPlayerDisplayCall::ShowOverlay);
  return RealShowOverlay(AOverlay, ARect);
}

SDL_Overlay* SDLCALL MakeOverlay(int AWidth, int AHeight, Uint32 AFormat, SDL_Surface* ADisplay) {
  MeetCutIfArmed(TPlayerDisplayCall::MakeOverlay);
  return RealMakeOverlay(AWidth, AHeight, AFormat, ADisplay);
}

}  // namespace

bool CutPlayerConnection() {
  Display* display = PlayerDisplay();
  if (display != nullptr) ::shutdown(ConnectionNumber(display), SHUT_RDWR);
  return display != nullptr;
}

void InstallPlayerConnectionCuts() {
  if (Installed) return;
  RealShowOverlay = sdl::SDL_DisplayYUVOverlay;
  RealMakeOverlay = sdl::SDL_CreateYUVOverlay;
  sdl::SDL_DisplayYUVOverlay = &ShowOverlay;
  sdl::SDL_CreateYUVOverlay = &MakeOverlay;
  Installed = true;
}

bool ArmPlayerConnectionCut(TPlayerDisplayCall ACall, int ANth, std::function<void()> AInside) {
  if (!Installed) return false;
  TArmedCut& cut = ArmedCut();
  std::lock_guard<std::mutex> guard(cut.Lock);
  cut.Armed = true;
  cut.Call = ACall;
  cut.CallsLeft = ANth;
  cut.Inside = std::move(AInside);
  return true;
}

}  // namespace player_test
