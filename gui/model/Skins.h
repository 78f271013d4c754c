// The eleven skins of the program and the skin data component that holds the current one.
//
// A skin is named and numbered (0 to 10); the Qt binding draws each as a style sheet of its own.
#pragma once

#include <array>
#include <string>

#include "gui/model/Component.h"

namespace gui {

inline constexpr int kSkinCount = 11;

// Names by index: "蓝色Office2010", "银色Office2010", "黑色Office2010", "典雅绿色", "典雅粉色",
// "典雅蓝色", "经典灰色", "经典蓝色", "蓝色平面", "灰色平面", "深灰色皮肤".
const std::array<std::string, kSkinCount>& SkinNames();

// The skin a window shows. Changing it tells the listeners (the binding restyles every window).
class TSkinData : public TComponent {
public:
  // ADesignedIndex: the skin before any is chosen.
  TSkinData(TComponent* AOwner, std::string AName, int ADesignedIndex = 1);

  int SkinIndex() const { return FSkinIndex; }
  // An index outside 0..10 is ignored (the current skin stays); returns whether it was taken.
  bool SetSkinIndex(int AValue);
  const std::string& SkinName() const { return SkinNames()[static_cast<std::size_t>(FSkinIndex)]; }

private:
  int FSkinIndex;
};

}  // namespace gui
