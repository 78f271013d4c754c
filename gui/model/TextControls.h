// Labels, edits, memos and list boxes.
#pragma once

#include <string>
#include <vector>

#include "gui/model/Control.h"

namespace gui {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A text (a graphic control).
class TLabel : public TControl {
public:
  TLabel(TWinControl* AParent, std::string AName, std::string ACaption = {}) : TControl(AParent, std::move(AName)) {
    SetCaption(ACaption);
  }
  TControlKind Kind() const override { return TControlKind::Label; }
  bool IsWindowed() const override { return false; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue) { FAlignment = AValue; Changed(TChangeKind::Appearance); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool AValue) { FWordWrap = AValue; Changed(TChangeKind::Appearance); }

private:
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
};

// A one-line edit. OnChange runs on every change of its text, by code or by the user.
class TEdit : public TControl {
public:
  TEdit(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::Edit; }

  void SetCaption(const std::string& AValue) override;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; Changed(TChangeKind::Appearance); }
  bool Bordered() const { return FBordered; }
  void SetBordered(bool AValue) { FBordered = AValue; Changed(TChangeKind::Appearance); }

  // The user typed: the new text (ignored when read-only or not accepting input).
  void UserSetText(const std::string& AValue);

  TNotifyEvent OnChange;

private:
  bool FReadOnly = false;
  bool FBordered = true;
};

// A multi-line text held as lines. A line may itself contain line breaks (added as one entry).
class TMemo : public TControl {
public:
  TMemo(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::Memo; }

  const std::vector<std::string>& Lines() const { return FLines; }
  int LineCount() const { return static_cast<int>(FLines.size()); }
  void AddLine(const std::string& ALine);
  void ClearLines();
  void SetLines(std::vector<std::string> ALines);
  // The lines joined by "\n".
  std::string LinesText() const;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; Changed(TChangeKind::Appearance); }

  TNotifyEvent OnChange;  // the user changed the text

  // The user edited the whole text (split into lines at "\n").
  void UserSetText(const std::string& AText);

private:
  std::vector<std::string> FLines;
  bool FReadOnly = false;
};

// A list of texts with one selected item. Writing ItemIndex from code raises nothing; a pick by the
// user selects and runs OnClick.
class TListBox : public TControl {
public:
  TListBox(TWinControl* AParent, std::string AName) : TControl(AParent, std::move(AName)) {}
  TControlKind Kind() const override { return TControlKind::ListBox; }

  const std::vector<std::string>& Items() const { return FItems; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  void AddItem(const std::string& AText);
  void ClearItems();

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue);

  void UserSelect(int AIndex);

private:
  std::vector<std::string> FItems;
  int FItemIndex = -1;
};

}  // namespace gui
