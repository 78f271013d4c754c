// The eleven skins of the program, the skin data component that holds the current one, and the skinned
// frame of a form.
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

class TFormModel;

// Caption buttons of a skinned frame (bit flags). The system menu's button closes the form.
using TSkinCaptionButtons = unsigned;
constexpr TSkinCaptionButtons sbSystemMenu = 1u << 0;
constexpr TSkinCaptionButtons sbMinimize = 1u << 1;
constexpr TSkinCaptionButtons sbMaximize = 1u << 2;
constexpr TSkinCaptionButtons sbRollUp = 1u << 3;

// The skin's frame of a form: the skin draws the window's frame and caption bar, with caption buttons of
// its own in place of the system's (the form's border icons are then not used). The roll-up button
// rolls the form up into its caption bar and down again; a rolled-up form keeps its client size and
// controls, only the client area is not shown. Main thread only.
class TSkinForm : public TComponent {
public:
  TSkinForm(TFormModel* AForm, std::string AName);

  TFormModel& Form() const { return *FForm; }
  TSkinCaptionButtons CaptionButtons() const { return FCaptionButtons; }
  void SetCaptionButtons(TSkinCaptionButtons AValue);
  // The form's icon at the left of the caption.
  bool ShowIcon() const { return FShowIcon; }
  void SetShowIcon(bool AValue);

  bool RolledUp() const { return FRolledUp; }
  void SetRolledUp(bool AValue);
  // The user pressed the roll-up button: rolls up or down (nothing without that button).
  void UserRollUp();

private:
  TFormModel* FForm;
  TSkinCaptionButtons FCaptionButtons = sbSystemMenu | sbMinimize | sbMaximize;
  bool FShowIcon = true;
  bool FRolledUp = false;
};

}  // namespace gui
