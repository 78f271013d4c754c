/*
 * Works out page numbers for the page control by counting the tab sheets among its children; no
 * separate page list is kept. The stored active index is brought into range when read. Code and
 * user selection both notify listeners of a real change, but only the user's path runs OnChange.
 */
#include "gui/model/Containers.h"

namespace gui {

int TPageControl::PageCount() const {
  int count = 0;
  for (TControl* child : Controls())
    if (child->Kind() == TControlKind::TabSheet) ++count;
  return count;
}

TTabSheet* TPageControl::Page(int AIndex) const {
  if (AIndex < 0) return nullptr;
  for (TControl* child : Controls())
    if (child->Kind() == TControlKind::TabSheet && AIndex-- == 0) return static_cast<TTabSheet*>(child);
  return nullptr;
}

int TPageControl::IndexOfPage(const TTabSheet* ASheet) const {
  int index = 0;
  for (TControl* child : Controls()) {
    if (child->Kind() != TControlKind::TabSheet) continue;
    if (child == ASheet) return index;
    ++index;
  }
  return -1;
}

int TPageControl::ActivePageIndex() const {
  int count = PageCount();
  if (count == 0) return -1;
  // With 2 pages left of 3, a stored 2 reads as 1. The field itself stays 2, so a third page added
  // later would be active again.
  return FActivePage < count ? FActivePage : count - 1;
}

void TPageControl::SetActivePageIndex(int AValue) {
  if (AValue < 0 || AValue >= PageCount() || AValue == ActivePageIndex()) return;
  FActivePage = AValue;
  Changed(TChangeKind::ItemIndex);
}

void TPageControl::UserSelectPage(int AIndex) {
  if (!AcceptsUserInput() || AIndex < 0 || AIndex >= PageCount() || AIndex == ActivePageIndex()) return;
  FActivePage = AIndex;
  Changed(TChangeKind::ItemIndex);
  if (OnChange) OnChange(this);
}

}  // namespace gui
