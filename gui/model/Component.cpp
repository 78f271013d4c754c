/*
 * Keeps the by-name list that ties an owner to its components and delivers change notices to
 * listeners. Construction enters a component in its owner's list and destruction takes it out or
 * clears the owner link, so either side may go first. Derived models report through Changed, which
 * works from a snapshot of listener ids.
 */
#include "gui/model/Component.h"

#include <algorithm>

namespace gui {

TComponent::TComponent(TComponent* AOwner, std::string AName) : FName(std::move(AName)), FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // The derived parts are already destroyed here, so a listener may use the sender only as a plain
  // TComponent.
  Changed(TChangeKind::Destroyed);
  if (FOwner) {
    auto& list = FOwner->FComponents;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  for (TComponent* owned : FComponents) owned->FOwner = nullptr;
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  for (TComponent* component : FComponents)
    if (component->FName == AName) return component;
  return nullptr;
}

int TComponent::AddListener(TChangeListener AListener) {
  int id = FNextListenerId++;
  FListeners.push_back(Listener{id, std::move(AListener)});
  return id;
}

void TComponent::RemoveListener(int AId) {
  FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(),
                                  [AId](const Listener& l) { return l.Id == AId; }),
                   FListeners.end());
}

void TComponent::Changed(const TChange& AChange) {
  if (FListeners.empty()) return;
  // A listener may add or remove listeners: call those present at the start that are still present.
  std::vector<int> ids;
  ids.reserve(FListeners.size());
  for (const Listener& l : FListeners) ids.push_back(l.Id);
  // With listeners 1, 2 and 3, if 1 removes 2 and adds 4, this change still reaches 3 but not 4.
  for (int id : ids) {
    auto it = std::find_if(FListeners.begin(), FListeners.end(), [id](const Listener& l) { return l.Id == id; });
    if (it == FListeners.end()) continue;
    TChangeListener call = it->Call;  // the list may change while it runs
    call(*this, AChange);
  }
}

}  // namespace gui
