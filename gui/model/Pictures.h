// Pictures and picture lists.
//
// A picture is named by a key: a file path or a Qt resource path (":/..."). Models only carry keys;
// the binding loads them and draws a key it cannot load (or an empty one) as a plain placeholder of
// the size asked for, so windows work without picture files.
#pragma once

#include <string>
#include <vector>

#include "gui/model/Component.h"

namespace gui {

using TPictureKey = std::string;

// An ordered list of pictures of one size, referred to by index (ImageIndex of items and buttons).
class TImageList : public TComponent {
public:
  TImageList(TComponent* AOwner, std::string AName, int AWidth = 16, int AHeight = 16)
      : TComponent(AOwner, std::move(AName)), FWidth(AWidth), FHeight(AHeight) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FPictures.size()); }

  // Appends a picture; returns its index.
  int Add(TPictureKey AKey) {
    FPictures.push_back(std::move(AKey));
    Changed(TChangeKind::Items);
    return Count() - 1;
  }
  // The key at AIndex; an empty key for an index out of range.
  TPictureKey Picture(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FPictures[static_cast<std::size_t>(AIndex)] : TPictureKey();
  }
  void Clear() {
    FPictures.clear();
    Changed(TChangeKind::Items);
  }

private:
  int FWidth;
  int FHeight;
  std::vector<TPictureKey> FPictures;
};

}  // namespace gui
