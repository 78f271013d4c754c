/*
 * Holds a window's skin number and the state of its skinned frame, telling listeners only when a
 * value really changes.
 */
#include "gui/model/Skins.h"

#include "gui/model/Form.h"

namespace gui {

const std::array<std::string, kSkinCount>& SkinNames() {
  // Built on the first call and kept until the program ends, so references handed out stay valid.
  // An entry's position is its skin index.
  static const std::array<std::string, kSkinCount> names = {
      "蓝色Office2010", "银色Office2010", "黑色Office2010", "典雅绿色", "典雅粉色", "典雅蓝色",
      "经典灰色",       "经典蓝色",       "蓝色平面",       "灰色平面", "深灰色皮肤"};
  return names;
}

// An index out of range becomes 0, which keeps SkinName() inside the array: 10 stays 10, 11 gives
// 0.
TSkinData::TSkinData(TComponent* AOwner, std::string AName, int ADesignedIndex)
    : TComponent(AOwner, std::move(AName)),
      FSkinIndex(ADesignedIndex >= 0 && ADesignedIndex < kSkinCount ? ADesignedIndex : 0) {}

bool TSkinData::SetSkinIndex(int AValue) {
  if (AValue < 0 || AValue >= kSkinCount) return false;
  // Choosing the current skin again returns true without a notification.
  if (AValue != FSkinIndex) {
    FSkinIndex = AValue;
    Changed(TChangeKind::Skin);
  }
  return true;
}

TSkinForm::TSkinForm(TFormModel* AForm, std::string AName) : TComponent(AForm, std::move(AName)), FForm(AForm) {}

void TSkinForm::SetCaptionButtons(TSkinCaptionButtons AValue) {
  if (FCaptionButtons == AValue) return;
  FCaptionButtons = AValue;
  Changed(TChangeKind::Appearance);
}

void TSkinForm::SetShowIcon(bool AValue) {
  if (FShowIcon == AValue) return;
  FShowIcon = AValue;
  Changed(TChangeKind::Appearance);
}

void TSkinForm::SetRolledUp(bool AValue) {
  if (FRolledUp == AValue) return;
  FRolledUp = AValue;
  Changed(TChangeKind::Appearance);
}

void TSkinForm::UserRollUp() {
  // The button flag limits the user alone; SetRolledUp works without it.
  if (FCaptionButtons & sbRollUp) SetRolledUp(!FRolledUp);
}

}  // namespace gui
