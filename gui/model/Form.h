// Forms (windows) and the application object.
//
// A window is a class derived from TFormModel that declares its controls and components as members
// (parent before child) and wires their events to its handler methods in its constructor, at whose
// end it runs its own creation handler. Headless, a test creates the window, acts on its models and
// reads other models back; with the Qt binding the same window is shown on screen.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "gui/model/Control.h"
#include "gui/model/Pictures.h"

namespace gui {

class IBitmapPainter;
class IDialogService;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TPosition { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Border icons (bit flags).
using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1u << 0;
constexpr TBorderIcons biMinimize = 1u << 1;
constexpr TBorderIcons biMaximize = 1u << 2;

// A form's font, which its controls take. Name: a family ("" keeps the application's); Height: negative
// for the characters' height in pixels, positive for the whole cell's, 0 keeps the application's size.
// A family the system lacks is stood in for by a similar one; characters it has no glyphs for (Chinese)
// come from the application's font.
struct TFont {
  std::string Name;
  int Height = 0;
  bool operator==(const TFont&) const = default;
};

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TFormModel : public TWinControl {
public:
  // A form starts invisible; Width and Height are its client size; Left and Top the screen position
  // of its client area.
  explicit TFormModel(std::string AName, std::string ACaption = {});
  ~TFormModel() override;

  TControlKind Kind() const override { return TControlKind::Form; }

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int AWidth, int AHeight) { SetBounds(Left(), Top(), AWidth, AHeight); }

  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition AValue) { FPosition = AValue; Changed(TChangeKind::Appearance); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; Changed(TChangeKind::Appearance); }
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons AValue) { FBorderIcons = AValue; Changed(TChangeKind::Appearance); }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle AValue);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& AValue);

  // Show() and Hide() show and hide the form without waiting (OnShow, OnHide; no close query).
  // Shows the form modally: returns when the form's modal result is set or it is closed, with that
  // result (mrCancel when it was closed without one). How the wait happens is the modal runner's
  // business (the Qt binding runs an event loop; headless, a test's runner acts on the form).
  TModalResult ShowModal();
  bool Modal() const { return FModal; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AValue);

  // Closes the form as the VCL does: OnCloseQuery may refuse; then OnClose chooses the action (hide
  // by default). A modal form gets mrCancel as its result; the application's main form ends the
  // application. Returns true when the form was closed.
  bool Close();
  // The user closes the window (frame button): the same as Close(), ignored while the form is disabled.
  bool UserClose();

  // The control with the input focus, or nullptr.
  TControl* ActiveControl() const { return FActiveControl; }
  // Moves the focus: OnExit of the old control, then OnEnter of the new one. nullptr takes the focus
  // away from every control. A control that cannot take the focus is ignored.
  void FocusControl(TControl* AControl);
  // The binding reports a focus change the user made (same as FocusControl).
  void UserFocusControl(TControl* AControl) { FocusControl(AControl); }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  void VisibleChanged() override;

private:
  friend class TControl;
  // A control of this form went away, was hidden or disabled: the focus leaves it.
  void ControlGone(TControl* AControl);
  void ControlHidden(TControl* AControl);
  bool IsInside(const TControl* AControl, const TControl* AContainer) const;

  TPosition FPosition = poDesigned;
  TBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TFormStyle FFormStyle = fsNormal;
  TFont FFont;
  bool FModal = false;
  TModalResult FModalResult = mrNone;
  TControl* FActiveControl = nullptr;
};

using TForm = TFormModel;

// Runs a modal form until its modal result is set (or it is hidden).
using TModalRunner = std::function<void(TFormModel& AForm)>;

// The application object: title, main form, termination, and the services every window shares.
// Main thread only.
class TApplication {
public:
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& AValue) { FTitle = AValue; }
  const std::string& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const std::string& AValue) { FHelpFile = AValue; }

  TFormModel* MainForm() const { return FMainForm; }
  void SetMainForm(TFormModel* AForm) { FMainForm = AForm; }

  // Ends the application: sets Terminated and runs the terminate hook (the Qt host leaves its loop).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  void SetTerminateHook(std::function<void()> AHook) { FTerminateHook = std::move(AHook); }

  // Dialogs and message boxes of every window. Without one set, a service that cancels every dialog
  // and answers every message box with its default button is used.
  IDialogService& Dialogs();
  void SetDialogs(IDialogService* AService) { FDialogs = AService; }
  IDialogService* InstalledDialogs() const { return FDialogs; }

  // How ShowModal waits. Without one, a modal form closes at once with mrCancel.
  void SetModalRunner(TModalRunner ARunner) { FModalRunner = std::move(ARunner); }
  const TModalRunner& ModalRunner() const { return FModalRunner; }

  // The mouse pointer's screen position (the binding provides it; headless it is the last one set).
  TPoint CursorPos() const { return FCursorProvider ? FCursorProvider() : FCursorPos; }
  void SetCursorPos(TPoint APoint) { FCursorPos = APoint; }
  void SetCursorProvider(std::function<TPoint()> AProvider) { FCursorProvider = std::move(AProvider); }

  // The desktop's size in pixels (the primary screen's): the binding provides it; headless it is the
  // last one set, kDefaultDesktopSize at first.
  static constexpr TSize kDefaultDesktopSize{1024, 768};
  TSize DesktopSize() const { return FDesktopSizeProvider ? FDesktopSizeProvider() : FDesktopSize; }
  void SetDesktopSize(TSize ASize) { FDesktopSize = ASize; }
  void SetDesktopSizeProvider(std::function<TSize()> AProvider) { FDesktopSizeProvider = std::move(AProvider); }

  // The program's icon (a picture key; empty: none).
  const TPictureKey& Icon() const { return FIcon; }
  void SetIcon(const TPictureKey& AValue) { FIcon = AValue; }

  // Draws text and pictures on bitmaps (gui/model/BitmapCanvas.h); nullptr while no binding installed
  // one (headless nothing can be drawn). Other threads call it (a player's frame hook): it is set and
  // cleared, like the icon, only while no other thread draws (the host does it at its start and end).
  IBitmapPainter* BitmapPainter() const { return FBitmapPainter; }
  void SetBitmapPainter(IBitmapPainter* APainter) { FBitmapPainter = APainter; }

  // Shows the message of an exception that reached the application in an error box titled with the
  // application title (the VCL's default error display).
  void ShowException(const std::exception& AError);
  void ShowException(const std::string& AMessage);

  // Back to the state of a fresh process (tests).
  void Reset();

private:
  std::string FTitle;
  std::string FHelpFile;
  TFormModel* FMainForm = nullptr;
  bool FTerminated = false;
  std::function<void()> FTerminateHook;
  IDialogService* FDialogs = nullptr;
  TModalRunner FModalRunner;
  TPoint FCursorPos;
  std::function<TPoint()> FCursorProvider;
  TSize FDesktopSize = kDefaultDesktopSize;
  std::function<TSize()> FDesktopSizeProvider;
  TPictureKey FIcon;
  IBitmapPainter* FBitmapPainter = nullptr;
};

// The one application object of the process.
TApplication& Application();

}  // namespace gui
