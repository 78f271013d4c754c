// The root of every control model and non-visual component of the windows.
//
// A window is a plain C++ class that owns its controls and components as members. Models hold the
// state (captions, items, selection, enabled, ...) and raise the events that window code listens to;
// they know nothing of Qt. A view (the Qt binding, or nothing at all in headless tests) learns of state
// changes through change listeners and feeds user actions back through the models' User... methods.
//
// Threads: models are user-interface objects: create, change and destroy them on the main thread only.
// No model takes a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

class TComponent;

// The Sender of an event handler.
using TObject = TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Set of keyboard and mouse-button states (bit flags).
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// Modal results of forms, buttons and message boxes (the VCL's numbers).
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7
};

// What changed in a model; sent to its listeners after the change took place.
enum class TChangeKind {
  Destroyed,    // the model is being destroyed: drop every pointer to it
  Bounds,       // position or size
  Visible,
  Enabled,
  Caption,      // caption, text or shown text
  Hint,
  Picture,      // glyph, picture or picture index
  Appearance,   // colour, style flags, layout options, column widths
  Parent,       // the control moved to another parent
  TabOrder,
  ZOrder,       // the control moved to the front or the back of its siblings
  Items,        // the item list as a whole (rebuild it)
  ItemInserted,  // Index: the new item's position
  ItemDeleted,   // Index: the position the item had
  ItemChanged,   // Index: item; Column: -1 caption (or the whole item), n >= 0 sub-item n, -2 whole row
  ItemIndex,     // selection or current item
  Checked,
  Value,        // slider, track bar position
  Range,        // minimum, maximum, page size
  Focus,        // the control asks for the input focus
  Repaint,      // code asked for a repaint
  Popup,        // a menu asks to be shown
  PopupClosed,  // an open menu was closed by code
  ModalResult,  // a form's modal result was set
  Skin          // a skin index changed
};

struct TChange {
  TChangeKind Kind;
  int Index = -1;
  int Column = -1;
};

using TChangeListener = std::function<void(TComponent& ASender, const TChange& AChange)>;

// A named part of a window. The owner (normally the form) keeps a list of the components it owns so
// that they can be found by name; it does not free them (members free themselves).
class TComponent {
public:
  TComponent(TComponent* AOwner, std::string AName);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return FName; }
  TComponent* Owner() const { return FOwner; }

  // The components that name this one as owner, in creation order.
  const std::vector<TComponent*>& Components() const { return FComponents; }
  // The owned component of that name (exact comparison), or nullptr.
  TComponent* FindComponent(const std::string& AName) const;

  // Free for the window's own use.
  std::intptr_t Tag = 0;

  // Listeners are called after each change, in the order they were added. Returns an id for
  // RemoveListener. A listener may remove itself (or others) while being called. The destructor sends
  // Destroyed: whatever a listener uses must outlive the component, or the listener must be removed.
  int AddListener(TChangeListener AListener);
  void RemoveListener(int AId);

protected:
  // Tells every listener about AChange.
  void Changed(const TChange& AChange);
  void Changed(TChangeKind AKind, int AIndex = -1, int AColumn = -1) { Changed(TChange{AKind, AIndex, AColumn}); }

private:
  struct Listener {
    int Id;
    TChangeListener Call;
  };

  std::string FName;
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::vector<Listener> FListeners;
  int FNextListenerId = 1;
};

}  // namespace gui
