#include "Src/Previewer/PreviewWindow.h"

#include <mutex>
#include <utility>

namespace {

struct TFactoryHolder {
  std::mutex Lock;  // guards Factory
  TPreviewWindowFactory Factory;
};

TFactoryHolder& Holder() {
  static TFactoryHolder* holder = new TFactoryHolder();  // never destroyed: threads may outlive statics
  return *holder;
}

}  // namespace

void SetPreviewWindowFactory(TPreviewWindowFactory AFactory) {
  std::lock_guard<std::mutex> lock(Holder().Lock);
  Holder().Factory = std::move(AFactory);
}

bool HasPreviewWindowFactory() {
  std::lock_guard<std::mutex> lock(Holder().Lock);
  return static_cast<bool>(Holder().Factory);
}

std::unique_ptr<IPreviewWindow> NewPreviewWindow(std::function<void()> AOnClose) {
  TPreviewWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(Holder().Lock);
    factory = Holder().Factory;
  }
  // The factory runs outside the lock: it builds widgets and may take a while.
  return factory ? factory(std::move(AOnClose)) : nullptr;
}
