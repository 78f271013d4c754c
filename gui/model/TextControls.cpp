/*
 * Holds the text and items of the edit, memo and list box and reports changes to listeners. The
 * edit runs OnChange for code and user alike, whereas the memo runs it for user input alone. User
 * calls are dropped when the control does not accept input.
 */
#include "gui/model/TextControls.h"

namespace gui {

void TEdit::SetCaption(const std::string& AValue) {
  if (AValue == Caption()) return;
  TControl::SetCaption(AValue);
  if (OnChange) OnChange(this);
}

void TEdit::UserSetText(const std::string& AValue) {
  if (AcceptsUserInput() && !FReadOnly) SetCaption(AValue);
}

void TMemo::AddLine(const std::string& ALine) {
  FLines.push_back(ALine);
  Changed(TChangeKind::ItemInserted, LineCount() - 1);
}

void TMemo::ClearLines() {
  FLines.clear();
  Changed(TChangeKind::Items);
}

void TMemo::SetLines(std::vector<std::string> ALines) {
  FLines = std::move(ALines);
  Changed(TChangeKind::Items);
}

std::string TMemo::LinesText() const {
  std::string text;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    // The separator goes between lines, so no extra newline is added at the end.
    if (i) text += '\n';
    text += FLines[i];
  }
  return text;
}

void TMemo::UserSetText(const std::string& AText) {
  if (!AcceptsUserInput() || FReadOnly) return;
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    auto pos = AText.find('\n', start);
    // The part after the last newline counts as a line even when empty: "a\n" gives "a" and an
    // empty line.
    lines.push_back(AText.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  // The loop makes one empty line from empty text; it is cleared so that an emptied memo has no
  // lines.
  if (AText.empty()) lines.clear();
  if (lines == FLines) return;
  FLines = std::move(lines);
  Changed(TChangeKind::Items);
  if (OnChange) OnChange(this);
}

void TListBox::AddItem(const std::string& AText) {
  FItems.push_back(AText);
  Changed(TChangeKind::ItemInserted, ItemCount() - 1);
}

void TListBox::ClearItems() {
  FItems.clear();
  FItemIndex = -1;
  Changed(TChangeKind::Items);
}

void TListBox::SetItemIndex(int AValue) {
  if (AValue < -1 || AValue >= ItemCount() || AValue == FItemIndex) return;
  FItemIndex = AValue;
  Changed(TChangeKind::ItemIndex);
}

void TListBox::UserSelect(int AIndex) {
  if (!AcceptsUserInput() || AIndex < 0 || AIndex >= ItemCount()) return;
  SetItemIndex(AIndex);
  // Runs even when the row was already selected and SetItemIndex did nothing.
  Click();
}

}  // namespace gui
