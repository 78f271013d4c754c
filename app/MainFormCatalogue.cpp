// The main window's side of the format catalogue: the category menu, the format list of the chosen
// category, and the current output settings.
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "catalogue/FormatCatalogue.h"

using namespace gui;

void TForm1::FillCategoryMenu() {
  bsPngImageList4.Clear();
  for (int id = 0; id < catalogue::CategoryCount; ++id)
    bsPngImageList4.Add(std::string(app_pictures::kCategoryPrefix) + std::to_string(id));
  bsSkinImagesMenu1.ClearItems();
  for (const catalogue::TCategoryMenuItem& item : catalogue::CategoryMenu()) {
    std::string caption(item.Caption);
    bsSkinImagesMenu1.AddItem({caption, item.CategoryId, caption});
  }
  bsSkinImagesMenu1.SetImages(&bsPngImageList4);
  bsSkinImagesMenu1.ColumnsCount = 3;
  bsSkinImagesMenu1.ShowHints = true;
}

void TForm1::Button30Click(TObject*) {
  bsSkinOfficeComboBox1.ClearItems();
  bsSkinOfficeComboBox1.Repaint();
  int categoryId = catalogue::CategoryIdOfMenuIndex(bsSkinImagesMenu1.ItemIndex());
  for (const catalogue::TFormatItem& format : catalogue::FormatList(categoryId)) {
    TOfficeItem item;
    item.Caption = std::string(format.Caption);
    item.ImageIndex = format.ImageIndex;
    bsSkinOfficeComboBox1.AddItem(std::move(item));
  }
  bsSkinOfficeComboBox1.Repaint();
  bsSkinOfficeComboBox1.SetItemIndex(0);  // raises the change event, also when it was 0 already
}

void TForm1::bsSkinImagesMenu1Change(TObject*) { Button30.Click(); }

void TForm1::bsSkinOfficeComboBox1Change(TObject*) {
  // The chosen format's parameter lists and defaults are applied by the parameter choices.
}

void TForm1::Button6Click(TObject*) { VideoSettings.Reset(); }

void TForm1::Button7Click(TObject*) { SettingsToOutputOptions(VideoSettings, AOO, TSettingsCopy::DormantCopy); }
