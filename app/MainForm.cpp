// The main window's creation and closing, its engine components and the conversion list's rows.
#include "app/MainForm.h"

#include "app/FileRows.h"
#include "platform/Exception.h"

using namespace gui;

// The steps depend on each other: WireEvents uses the logger and the converter, so both are made
// before it, and FormCreate does its work through button clicks, which reach their handlers only
// once the events are wired.
TForm1::TForm1(TProgramContext& AContext)
    : TFormModel("Form1"),
      FContext(AContext),
      FSlots(std::make_unique<TSlotTable>()),
      IO1(FSlots->IO1),
      OO1(FSlots->OO1) {
  LayOutControls();

  try {
    // When this throws, FOwnLogger stays empty, so the destructor frees only a logger that this
    // window made.
    FOwnLogger = std::make_unique<TFFLogger>();
    FFLogger = FOwnLogger.get();
  } catch (const Exception&) {
    FFLogger = DefaultLogger();  // the process has its logger already: the window uses that one
  }
  Quellin = std::make_unique<TFFmpegVCL>();

  WireEvents();
  FormCreate(this);
}

// The converter's events are taken off before it is freed, so that its end calls no handler of a
// window being destroyed. The logger goes last because the player still uses it.
TForm1::~TForm1() {
  DetachComponentEvents();
  Quellin.reset();
  // The player's threads log until they end: the playback stops before the logger goes.
  FFPlayer.Stop(true);
  // A logger that the window did not create outlives it, and its handler holds a pointer to this
  // window.
  if (FFLogger) FFLogger->SetOnLog(nullptr);
  FOwnLogger.reset();
  FFLogger = nullptr;
}

// The three pointers are nullptr until this is called, so nothing that the constructor runs may
// use a dialog.
void TForm1::AttachDialogs(TForm2* AAbout, TForm5* AOptions, TForm6* ASettings) {
  FAboutDialog = AAbout;
  FOptionsDialog = AOptions;
  FSettingsDialog = ASettings;
}

// The hidden buttons are wired like the visible ones, because handlers run each other by clicking
// them. A button left out here would make such a click do nothing.
void TForm1::WireEvents() {
  OnCloseQuery = [this](TObject* ASender, bool& ACanClose) { FormCloseQuery(ASender, ACanClose); };

  Button3.OnClick = [this](TObject* ASender) { Button3Click(ASender); };
  Button4.OnClick = [this](TObject* ASender) { Button4Click(ASender); };
  Button6.OnClick = [this](TObject* ASender) { Button6Click(ASender); };
  Button7.OnClick = [this](TObject* ASender) { Button7Click(ASender); };
  Button15.OnClick = [this](TObject* ASender) { Button15Click(ASender); };
  Button16.OnClick = [this](TObject* ASender) { Button16Click(ASender); };
  Button17.OnClick = [this](TObject* ASender) { Button17Click(ASender); };
  Button20.OnClick = [this](TObject* ASender) { Button20Click(ASender); };
  Button21.OnClick = [this](TObject* ASender) { Button21Click(ASender); };
  Button26.OnClick = [this](TObject* ASender) { Button26Click(ASender); };
  Button30.OnClick = [this](TObject* ASender) { Button30Click(ASender); };

  bsSkinImagesMenu1.OnChange = [this](TObject* ASender) { bsSkinImagesMenu1Change(ASender); };
  bsSkinOfficeComboBox1.OnChange = [this](TObject* ASender) { bsSkinOfficeComboBox1Change(ASender); };

  bsSkinButton1.OnClick = [this](TObject* ASender) { bsSkinButton1Click(ASender); };
  bsSkinButton19.OnClick = [this](TObject* ASender) { bsSkinButton19Click(ASender); };
  N24.OnClick = [this](TObject* ASender) { N24Click(ASender); };
  bsSkinButton9.OnClick = [this](TObject* ASender) { bsSkinButton9Click(ASender); };
  N23.OnClick = [this](TObject* ASender) { N23Click(ASender); };
  bsSkinButton5.OnClick = [this](TObject* ASender) { bsSkinButton5Click(ASender); };
  bsSkinButton6.OnClick = [this](TObject* ASender) { bsSkinButton6Click(ASender); };
  Video_OutPut_Folder_Edit.OnClick = [this](TObject* ASender) { Video_OutPut_Folder_EditClick(ASender); };
  N4.OnClick = [this](TObject* ASender) { N4Click(ASender); };
  bsSkinCheckRadioBox8.OnClick = [this](TObject* ASender) { bsSkinCheckRadioBox8Click(ASender); };
  bsSkinComboBox7.OnChange = [this](TObject* ASender) { bsSkinComboBox7Change(ASender); };
  chkPreview.OnClick = [this](TObject* ASender) { chkPreviewClick(ASender); };
  WireCatalogueEvents();
  SetUpEarlierCatalogue();
  WireCommandEvents();
  WirePlayerEvents();
  WireLinkImagePictures();
  WireDormantOperations();

  FFLogger->SetOnLog([this](const void* ASender, std::uint32_t AThreadID, TLogLevel ALevel, const std::string& AMsg) {
    FFLoggerLog(ASender, AThreadID, ALevel, AMsg);
  });
}

void TForm1::FormCreate(TObject*) {
  Button15.Click();  // every slot free
  Button17.Click();  // the output folder
  Button21.Click();  // the open-file dialogs' filters
  Button3.Click();   // the skin
  ReadFilesAtOnce();
  // The first category, written directly so that the menu raises no change.
  bsSkinImagesMenu1.SetItemIndex(1);
  bsSkinImagesMenu1.SetItemIndex(0);
  // The two index writes above run no change handler, so the format list has to be filled by this
  // click.
  Button30.Click();  // its formats, the first one selected
  FillScreenList();
  PrepareSavePictureDialog();
  bsSkinSlider1_down_UP = "UP";
}

// The close flag is left as it came: this handler does not refuse the closing, even while a batch
// runs.
void TForm1::FormCloseQuery(TObject*, bool&) {
  // The player is not stopped here (freeing it stops it); its events are switched off so that no late
  // position or state reaches the closing window.
  FFPlayer.DetachEvents();
  // The handlers are removed before Stop, so that the end of the running tasks is not treated as
  // the end of a batch, with its status text, message box and after-batch action.
  Quellin->SetOnCustomHook(nullptr);
  Quellin->SetOnProgress(nullptr);
  Quellin->SetOnTerminate(nullptr);
  Quellin->SetOnOutputRenamed(nullptr);
  Quellin->Stop(true);
  FFLogger->SetOnLog(nullptr);
}

// Covers a window destroyed without a close query; after one, clearing the events again changes
// nothing. A newly wired converter event has to be cleared both here and in FormCloseQuery.
void TForm1::DetachComponentEvents() {
  if (!Quellin) return;
  Quellin->SetOnCustomHook(nullptr);
  Quellin->SetOnProgress(nullptr);
  Quellin->SetOnTerminate(nullptr);
  Quellin->SetOnOutputRenamed(nullptr);
}

void TForm1::FFLoggerLog(const void*, std::uint32_t AThreadID, TLogLevel ALogLevel, const std::string& ALogMsg) {
  // Thread 7 at level 2 with the message "done" gives "#7.2: done".
  mmoLog.AddLine("#" + std::to_string(AThreadID) + "." + std::to_string(static_cast<int>(ALogLevel)) + ": " + ALogMsg);
}

void TForm1::Button15Click(TObject*) { FSlots->Reset(); }

void TForm1::Button21Click(TObject*) {
  // The text is four pairs of caption and masks, with "|" after each part and ";" between masks.
  // Adjacent literals are joined without a separator, so a piece that breaks off within a mask
  // list must end in ";". The first piece is a std::string because two literals cannot be added
  // with +.
  const std::string filter =
      std::string("所有文件格式 (*.*)|*.*|") +
      "支持的视频/音频文件格式|*.AVI;*.ASF;*.asx;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;"
      "*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.SWF;" +
      "*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;*.DV;*.m4v;*.3g2;*.mkv;"
      "*.dv;*.yuv;*.h261;*.h264;*.mjpeg;*.dif;*.m4v;*.3gpp;*.3gp2;*.qt|" +
      "支持的视频文件格式|*.AVI;*.ASF;*.asx;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;"
      "*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.SWF;*.WV;*.TTA;*.AC3;*.DTS;*.DV;*.m4v;*.3g2;*.mkv;*.dv;*.yuv;*.h261;*.h264;*.mjpeg;"
      "*.dif;*.m4v;*.3gpp;*.3gp2;*.qt|" +
      "支持的音频文件格式|*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;"
      "*.WV;*.TTA;*.AC3|";
  OpenDialog1.Filter = filter;
  OpenDialog2.Filter = filter;
}

void TForm1::FillScreenList() {
  cboScreens.ClearItems();
  cboScreens.AddItem("Panel6");
  // The first tab order without a child ends the list, so a gap in the numbering would leave out
  // every control after it.
  for (int order = 0;; ++order) {
    TControl* child = ChildWithTabOrder(order);
    if (!child) break;
    cboScreens.AddItem(child->Name());
  }
  cboScreens.SetItemIndex(0);
}

void TForm1::PrepareSavePictureDialog() {
  SavePictureDialog1.OverwritePrompt = true;
  SavePictureDialog1.HideReadOnly = true;
  SavePictureDialog1.PathMustExist = true;
  SavePictureDialog1.EnableSizing = true;
  SavePictureDialog1.Filter = "Bitmaps (*.bmp)|*.bmp|JPEG Image File |*.jpg;*.jpeg";
  // Matches the first filter entry, so a name typed without an extension becomes a bitmap's.
  SavePictureDialog1.DefaultExt = "bmp";
}

void TForm1::N4Click(TObject*) { Close(); }

void TForm1::bsSkinCheckRadioBox8Click(TObject*) { Quellin->SetPreview(bsSkinCheckRadioBox8.Checked()); }

void TForm1::chkPreviewClick(TObject*) {
  // The converter is set first because ShowLivePreviewState reads the state back from it; in the
  // other order the visible box would show the old value.
  Quellin->SetPreview(chkPreview.Checked());
  ShowLivePreviewState();
}

void TForm1::ShowLivePreviewState() {
  // Its click handler, run when the box changes, writes the same state back: nothing else changes.
  bsSkinCheckRadioBox8.SetChecked(Quellin->Preview());
}

// The 501 is written out and not taken from kSlotCount, so a change of that constant has to be
// repeated here.
const char* TForm1::ListFullText() { return "转换列表最多只能容纳501个文件！请先转换或删除列表中的文件。"; }

bool TForm1::CheckRowRoom(int ACount) {
  // With one place left, 1 passes and 2 brings up the message. A count of 0 passes even when the
  // list is full, and a negative one is not checked.
  if (ACount < 0 || lvFiles.Count() + ACount <= kSlotCount) return true;
  InfoBox(ListFullText());
  return false;
}

TListItem* TForm1::AddFileRow(const std::string& AFileName) {
  // The check comes before the append, so a full list stays unchanged. The new row has only its
  // caption: its sub-items and its slot are left to the caller.
  if (!CheckRowRoom(1)) return nullptr;
  return &file_row::AppendRow(lvFiles, AFileName);
}
