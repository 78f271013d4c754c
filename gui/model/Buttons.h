// Buttons, check boxes, radio buttons and clickable pictures.
#pragma once

#include <string>

#include "gui/model/Control.h"
#include "gui/model/Pictures.h"

namespace gui {

class TImagesMenu;
class TPopupMenu;

// A push button (plain or skinned, with an optional picture).
class TButton : public TControl {
public:
  TButton(TWinControl* AParent, std::string AName, std::string ACaption = {})
      : TControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::Button; }

  const TPictureKey& Glyph() const { return FGlyph; }
  void SetGlyph(const TPictureKey& AValue);

  // A click on a button with a modal result gives its form that result before OnClick runs.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
  bool Default = false;  // Enter presses it
  bool Cancel = false;   // Esc presses it

  void Click() override;

private:
  TPictureKey FGlyph;
  TModalResult FModalResult = mrNone;
};

// A flat button that takes no focus (a graphic control).
class TSpeedButton : public TControl {
public:
  TSpeedButton(TWinControl* AParent, std::string AName, std::string ACaption = {})
      : TControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::SpeedButton; }
  bool IsWindowed() const override { return false; }

  const TPictureKey& Glyph() const { return FGlyph; }
  void SetGlyph(const TPictureKey& AValue);

private:
  TPictureKey FGlyph;
};

// A speed button that opens a menu: a picture menu (it then shows the menu's current item, picture
// and caption) or a pop-up menu. A user click runs OnClick and then opens the menu under the button.
class TMenuSpeedButton : public TControl {
public:
  TMenuSpeedButton(TWinControl* AParent, std::string AName, std::string ACaption = {});
  ~TMenuSpeedButton() override;
  TControlKind Kind() const override { return TControlKind::MenuSpeedButton; }
  bool IsWindowed() const override { return false; }

  // Own picture, used while no picture menu item is shown.
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* AValue);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue);

  TImagesMenu* SkinImagesMenu() const { return FImagesMenu; }
  void SetSkinImagesMenu(TImagesMenu* AMenu);
  TPopupMenu* SkinPopupMenu() const { return FPopupMenu; }
  void SetSkinPopupMenu(TPopupMenu* AMenu) { FPopupMenu = AMenu; }

  // What the button shows: the picture menu's current item when there is one, else its own.
  std::string ShownCaption() const;
  int ShownImageIndex() const;
  TImageList* ShownImages() const;

  void UserClick() override;

private:
  TImageList* FImages = nullptr;
  int FImageIndex = -1;
  TImagesMenu* FImagesMenu = nullptr;
  int FImagesMenuListener = 0;
  TPopupMenu* FPopupMenu = nullptr;
};

// A check box. Changing Checked, by code or by the user, runs OnClick (only when it changes).
class TCheckBox : public TControl {
public:
  TCheckBox(TWinControl* AParent, std::string AName, std::string ACaption = {})
      : TControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::CheckBox; }

  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);

  // The user toggles the box.
  void UserClick() override;

private:
  bool FChecked = false;
};

// A radio button. Radio buttons with the same parent and GroupIndex form a group: checking one, by
// code or by the user, unchecks the others (without events) and runs its OnClick. Unchecking runs
// nothing; checking a checked button runs nothing.
class TRadioButton : public TControl {
public:
  TRadioButton(TWinControl* AParent, std::string AName, std::string ACaption = {}, int AGroupIndex = 0)
      : TControl(AParent, std::move(AName)), FGroupIndex(AGroupIndex) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::RadioButton; }

  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);
  int GroupIndex() const { return FGroupIndex; }

  void UserClick() override;

private:
  bool FChecked = false;
  int FGroupIndex;
};

// A picture that can be clicked (a graphic control); windows swap its picture on hover and press.
class TLinkImage : public TControl {
public:
  TLinkImage(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::LinkImage; }
  bool IsWindowed() const override { return false; }

  const TPictureKey& Picture() const { return FPicture; }
  void SetPicture(const TPictureKey& AValue);

private:
  TPictureKey FPicture;
};

// A picture (a graphic control).
class TImage : public TControl {
public:
  TImage(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::Image; }
  bool IsWindowed() const override { return false; }

  const TPictureKey& Picture() const { return FPicture; }
  void SetPicture(const TPictureKey& AValue);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool AValue);

private:
  TPictureKey FPicture;
  bool FStretch = false;
};

}  // namespace gui
