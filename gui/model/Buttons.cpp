/*
 * Holds the state changes and clicks of the button-like controls. Setters store the new value
 * before they call Changed, so a listener that reads the control back sees the new state. The
 * UserClick methods ask AcceptsUserInput first and then take the same path as code does, through
 * Click or SetChecked. TMenuSpeedButton also listens to its picture menu, because what it shows
 * can come from there.
 */
#include "gui/model/Buttons.h"

#include "gui/model/Form.h"
#include "gui/model/Menus.h"

namespace gui {

void TButton::SetGlyph(const TPictureKey& AValue) {
  if (FGlyph == AValue) return;
  FGlyph = AValue;
  Changed(TChangeKind::Picture);
}

void TButton::Click() {
  // A button without a form skips the result and still runs the click.
  if (FModalResult != mrNone)
    if (TFormModel* form = Form()) form->SetModalResult(FModalResult);
  TControl::Click();
}

void TSpeedButton::SetGlyph(const TPictureKey& AValue) {
  if (FGlyph == AValue) return;
  FGlyph = AValue;
  Changed(TChangeKind::Picture);
}

// ---- TMenuSpeedButton ----------------------------------------------------------------------------

TMenuSpeedButton::TMenuSpeedButton(TWinControl* AParent, std::string AName, std::string ACaption)
    : TControl(AParent, std::move(AName)) {
  SetCaption(ACaption);
}

// Takes the listener off the menu; it captures this button and would otherwise be called after the
// button is gone.
TMenuSpeedButton::~TMenuSpeedButton() { SetSkinImagesMenu(nullptr); }

void TMenuSpeedButton::SetImages(TImageList* AValue) {
  // Sent even for the same list, unlike the index below. The pointer is only borrowed: nothing
  // here deletes it.
  FImages = AValue;
  Changed(TChangeKind::Picture);
}

void TMenuSpeedButton::SetImageIndex(int AValue) {
  if (FImageIndex == AValue) return;
  FImageIndex = AValue;
  Changed(TChangeKind::Picture);
}

void TMenuSpeedButton::SetSkinImagesMenu(TImagesMenu* AMenu) {
  if (FImagesMenu == AMenu) return;
  // Must come before the two fields are overwritten, since the listener number belongs to the old
  // menu.
  if (FImagesMenu) FImagesMenu->RemoveListener(FImagesMenuListener);
  FImagesMenu = AMenu;
  FImagesMenuListener = 0;
  if (FImagesMenu)
    FImagesMenuListener = FImagesMenu->AddListener([this](TComponent&, const TChange& AChange) {
      // Forgets the menu before announcing the change, so that the Shown methods fall back to the
      // button's own values and the destructor does not call a dead menu.
      if (AChange.Kind == TChangeKind::Destroyed) {
        FImagesMenu = nullptr;
        FImagesMenuListener = 0;
      }
      if (AChange.Kind == TChangeKind::ItemIndex || AChange.Kind == TChangeKind::Items ||
          AChange.Kind == TChangeKind::Destroyed) {
        Changed(TChangeKind::Caption);
        Changed(TChangeKind::Picture);
      }
    });
  // Attaching or detaching a menu can change both what is written and what is drawn, so both are
  // announced.
  Changed(TChangeKind::Caption);
  Changed(TChangeKind::Picture);
}

std::string TMenuSpeedButton::ShownCaption() const {
  if (FImagesMenu)
    if (const TImagesMenuItem* item = FImagesMenu->SelectedItem()) return item->Caption;
  return Caption();
}

int TMenuSpeedButton::ShownImageIndex() const {
  if (FImagesMenu)
    if (const TImagesMenuItem* item = FImagesMenu->SelectedItem()) return item->ImageIndex;
  return FImageIndex;
}

TImageList* TMenuSpeedButton::ShownImages() const {
  // Uses the same condition as ShownImageIndex, so that the index is looked up in the list it
  // belongs to.
  if (FImagesMenu && FImagesMenu->SelectedItem()) return FImagesMenu->Images();
  return FImages;
}

void TMenuSpeedButton::UserClick() {
  if (!AcceptsUserInput()) return;
  // The position and the menu are read after the click, so a handler may still move the button or
  // swap its menu. It must not destroy the button, which is used below.
  Click();
  TPoint at = ClientToScreen(TPoint{0, Height()});
  // With both menus set, the picture menu wins. It also receives the screen height of the button's
  // top edge.
  if (FImagesMenu)
    FImagesMenu->Popup(at.X, at.Y, ClientToScreen(TPoint{0, 0}).Y);
  else if (FPopupMenu)
    FPopupMenu->Popup(at.X, at.Y);
}

// ---- check boxes and radio buttons ---------------------------------------------------------------

void TCheckBox::SetChecked(bool AValue) {
  if (FChecked == AValue) return;
  FChecked = AValue;
  Changed(TChangeKind::Checked);
  // Runs after the new state is stored, so a handler reads the new value.
  Click();
}

void TCheckBox::UserClick() {
  if (AcceptsUserInput()) SetChecked(!FChecked);
}

void TRadioButton::SetChecked(bool AValue) {
  if (FChecked == AValue) return;
  FChecked = AValue;
  // The others are unchecked before this button's own events. If A is checked and B gets checked,
  // the order is: B set, A cleared and announced, B announced, B's click. B's handler thus finds A
  // unchecked.
  if (AValue && Parent())
    for (TControl* sibling : Parent()->Controls()) {
      // The kind test is what makes the cast below valid.
      if (sibling == this || sibling->Kind() != TControlKind::RadioButton) continue;
      auto* radio = static_cast<TRadioButton*>(sibling);
      if (radio->FGroupIndex == FGroupIndex && radio->FChecked) {
        radio->FChecked = false;
        radio->Changed(TChangeKind::Checked);
      }
    }
  Changed(TChangeKind::Checked);
  if (AValue) Click();
}

void TRadioButton::UserClick() {
  // Sets and never toggles: a user cannot uncheck a radio button by clicking it again.
  if (AcceptsUserInput()) SetChecked(true);
}

// ---- pictures ------------------------------------------------------------------------------------

void TLinkImage::SetPicture(const TPictureKey& AValue) {
  if (FPicture == AValue) return;
  FPicture = AValue;
  Changed(TChangeKind::Picture);
}

void TImage::SetPicture(const TPictureKey& AValue) {
  if (FPicture == AValue) return;
  FPicture = AValue;
  Changed(TChangeKind::Picture);
}

void TImage::SetStretch(bool AValue) {
  if (FStretch == AValue) return;
  FStretch = AValue;
  // The picture stays the same and only the way it is drawn differs, hence not
  // TChangeKind::Picture.
  Changed(TChangeKind::Appearance);
}

}  // namespace gui
