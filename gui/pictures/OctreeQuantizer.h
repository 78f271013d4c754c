// Colour reduction for GIF pictures: an octree palette of at most 256 colours and Floyd-Steinberg
// error diffusion onto it.
//
// The octree has depth 6: a colour's path from the root follows the top 6 bits of red, green and blue,
// one bit of each per level, and each node sums the exact 8-bit colours of every pixel below it. When
// the picture has more distinct 6-bit cells than the palette may hold, the nodes of the deepest level
// that still has inner nodes are folded into their parents, those with the fewest pixels first, until
// the leaves fit. Each leaf gives one palette colour, the average of its pixels; a picture with few
// colours therefore keeps them exactly.
//
// Threads: a TOctreePalette belongs to one thread (IndexOf fills a cache).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Bitmap.h"

namespace gui {

struct TPaletteColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  bool operator==(const TPaletteColor&) const = default;
};

class TOctreePalette {
public:
  static constexpr int kDepth = 6;
  static constexpr int kMaxColors = 256;

  // Builds the palette from every pixel of ABitmap. AMaxColors is clamped to 1..256. An empty bitmap
  // gives an empty palette.
  explicit TOctreePalette(const TBitmap& ABitmap, int AMaxColors = kMaxColors);

  // At most AMaxColors colours, in the order of their leaves (no duplicates of a leaf).
  const std::vector<TPaletteColor>& Colors() const { return FColors; }

  // The palette index for a colour: the leaf on the colour's path through the tree, or, when that path
  // leaves the tree, the nearest palette colour (squared RGB distance). The palette must not be empty.
  std::uint8_t IndexOf(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) const;

private:
  struct TNode {
    std::uint64_t Red = 0, Green = 0, Blue = 0;  // sums of the pixels below
    std::uint32_t Count = 0;
    std::int32_t Children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t Level = 0;
    bool Leaf = false;
    std::int16_t Index = -1;  // palette index of a leaf
  };

  static int ChildSlot(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue, int ALevel);
  // Makes the nodes down to the leaf of the colour's cell; gives the leaf.
  std::int32_t AddPath(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue);
  // Gives every inner node below ANode (and ANode) the sums of its leaves.
  void SumUp(std::int32_t ANode);
  void Reduce(int AMaxColors);
  void CollectLeaves(std::int32_t ANode);
  std::uint8_t Nearest(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) const;

  std::vector<TNode> FNodes;  // FNodes[0] is the root
  int FLeafCount = 0;
  std::vector<TPaletteColor> FColors;
  mutable std::unordered_map<std::uint32_t, std::uint8_t> FNearestCache;
};

// A picture as palette indices.
struct TIndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TPaletteColor> Palette;  // at most 256 colours
  std::vector<std::uint8_t> Pixels;    // Width x Height indices, top row first
};

// Maps every pixel onto APalette with Floyd-Steinberg error diffusion (7/16 right, 3/16 below left,
// 5/16 below, 1/16 below right), rows left to right, top to bottom.
TIndexedPicture DitherToPalette(const TBitmap& ABitmap, const TOctreePalette& APalette);

// Both steps: the octree palette of ABitmap and the dithered indices.
TIndexedPicture QuantizeBitmap(const TBitmap& ABitmap, int AMaxColors = TOctreePalette::kMaxColors);

}  // namespace gui
