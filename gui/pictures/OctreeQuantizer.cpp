/*
 * Reduces a bitmap to palette indices in two passes over its pixels. The TOctreePalette
 * constructor runs the whole build in a fixed order: AddPath and the per-pixel sums, then SumUp,
 * Reduce and CollectLeaves, each relying on what the one before left in FNodes. DitherToPalette
 * then asks IndexOf for each pixel, after adding the errors carried over from its neighbours, and
 * IndexOf falls back on Nearest for colours whose path the tree lacks. Nodes refer to each other
 * by index, since FNodes reallocates while it grows.
 */
#include "gui/pictures/OctreeQuantizer.h"

#include <algorithm>
#include <limits>

namespace gui {

TOctreePalette::TOctreePalette(const TBitmap& ABitmap, int AMaxColors) {
  AMaxColors = std::clamp(AMaxColors, 1, kMaxColors);
  FNodes.emplace_back();  // the root
  // The leaf of each 6-bit cell, so that a colour seen before costs one look-up; the sums of the inner
  // nodes are added up once all pixels are in.
  std::vector<std::int32_t> cellLeaves(std::size_t{1} << (3 * kDepth), -1);
  for (int y = 0; y < ABitmap.Height(); ++y) {
    const std::uint8_t* line = ABitmap.ScanLine(y);
    for (int x = 0; x < ABitmap.Width(); ++x) {
      const std::uint8_t red = line[3 * x + 2], green = line[3 * x + 1], blue = line[3 * x];
      constexpr int drop = 8 - kDepth;
      // Each channel keeps its top 6 bits, packed as red, green, blue: 200, 100, 50 become 50, 25,
      // 12 and cell 206412. The reference points into cellLeaves, which AddPath does not touch, so
      // it stays valid while FNodes grows.
      std::int32_t& leaf = cellLeaves[((red >> drop) << (2 * kDepth)) | ((green >> drop) << kDepth) | (blue >> drop)];
      if (leaf < 0) leaf = AddPath(red, green, blue);
      TNode& n = FNodes[leaf];
      n.Red += red;
      n.Green += green;
      n.Blue += blue;
      ++n.Count;
    }
  }
  // An empty bitmap leaves only the bare root, which is no leaf; stopping here keeps Colors()
  // empty.
  if (FLeafCount == 0) return;
  SumUp(0);
  Reduce(AMaxColors);
  CollectLeaves(0);
}

// Takes one bit per channel, the highest at level 0, as a number 0..7. For 200, 100, 50 the slot
// is 4 at level 0 and 6 at level 1.
int TOctreePalette::ChildSlot(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue, int ALevel) {
  const int shift = 7 - ALevel;
  return (((ARed >> shift) & 1) << 2) | (((AGreen >> shift) & 1) << 1) | ((ABlue >> shift) & 1);
}

std::int32_t TOctreePalette::AddPath(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) {
  std::int32_t node = 0;
  for (int level = 0; level < kDepth; ++level) {
    const int slot = ChildSlot(ARed, AGreen, ABlue, level);
    std::int32_t child = FNodes[node].Children[slot];
    if (child < 0) {
      child = static_cast<std::int32_t>(FNodes.size());
      // Linked before push_back, and through the index, because growing FNodes may move the nodes.
      FNodes[node].Children[slot] = child;
      TNode fresh;
      fresh.Level = static_cast<std::int16_t>(level + 1);
      fresh.Leaf = level + 1 == kDepth;
      FNodes.push_back(fresh);
      if (fresh.Leaf) ++FLeafCount;
    }
    node = child;
  }
  return node;
}

// Children are summed before their parent. This must run before Reduce, which sorts by Count and
// turns inner nodes into leaves whose sums have to be in place already.
void TOctreePalette::SumUp(std::int32_t ANode) {
  if (FNodes[ANode].Leaf) return;
  std::uint64_t red = 0, green = 0, blue = 0;
  std::uint32_t count = 0;
  for (std::int32_t child : FNodes[ANode].Children) {
    if (child < 0) continue;
    SumUp(child);
    const TNode& c = FNodes[child];
    red += c.Red;
    green += c.Green;
    blue += c.Blue;
    count += c.Count;
  }
  TNode& n = FNodes[ANode];
  n.Red = red;
  n.Green = green;
  n.Blue = blue;
  n.Count = count;
}

void TOctreePalette::Reduce(int AMaxColors) {
  // Inner nodes by level; every node below the level being folded is a leaf by then, so folding a
  // node turns its children into one leaf.
  std::vector<std::vector<std::int32_t>> inner(kDepth);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(FNodes.size()); ++i)
    if (!FNodes[i].Leaf) inner[FNodes[i].Level].push_back(i);
  for (int level = kDepth - 1; level >= 0 && FLeafCount > AMaxColors; --level) {
    std::vector<std::int32_t>& nodes = inner[level];
    std::stable_sort(nodes.begin(), nodes.end(),
                     [this](std::int32_t a, std::int32_t b) { return FNodes[a].Count < FNodes[b].Count; });
    for (std::int32_t i : nodes) {
      if (FLeafCount <= AMaxColors) break;
      TNode& n = FNodes[i];
      int children = 0;
      for (std::int32_t& child : n.Children)
        if (child >= 0) {
          ++children;
          child = -1;
        }
      n.Leaf = true;
      // The children leave the count and the node enters it: folding three leaves lowers it by
      // two, folding an only child leaves it unchanged. The unlinked children stay in FNodes, but
      // no path reaches them.
      FLeafCount -= children - 1;
    }
  }
}

void TOctreePalette::CollectLeaves(std::int32_t ANode) {
  TNode& n = FNodes[ANode];
  if (n.Leaf) {
    n.Index = static_cast<std::int16_t>(FColors.size());
    // Adding half the count rounds the average: a sum of 5 over 2 pixels gives 3. Count is not
    // zero, since a leaf exists only where a pixel fell.
    const std::uint64_t half = n.Count / 2;
    FColors.push_back({static_cast<std::uint8_t>((n.Red + half) / n.Count),
                       static_cast<std::uint8_t>((n.Green + half) / n.Count),
                       static_cast<std::uint8_t>((n.Blue + half) / n.Count)});
    return;
  }
  for (std::int32_t child : n.Children)
    if (child >= 0) CollectLeaves(child);
}

std::uint8_t TOctreePalette::IndexOf(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) const {
  std::int32_t node = 0;
  for (int level = 0; level <= kDepth; ++level) {
    const TNode& n = FNodes[node];
    if (n.Leaf) return static_cast<std::uint8_t>(n.Index);
    node = n.Children[ChildSlot(ARed, AGreen, ABlue, level)];
    // Dithering shifts colours, so a value can lead to a slot that no pixel of the bitmap used.
    if (node < 0) break;
  }
  return Nearest(ARed, AGreen, ABlue);
}

std::uint8_t TOctreePalette::Nearest(std::uint8_t ARed, std::uint8_t AGreen, std::uint8_t ABlue) const {
  const std::uint32_t key = (static_cast<std::uint32_t>(ARed) << 16) | (AGreen << 8) | ABlue;
  if (auto found = FNearestCache.find(key); found != FNearestCache.end()) return found->second;
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < static_cast<int>(FColors.size()); ++i) {
    const int dr = ARed - FColors[i].Red, dg = AGreen - FColors[i].Green, db = ABlue - FColors[i].Blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  FNearestCache.emplace(key, static_cast<std::uint8_t>(best));
  return static_cast<std::uint8_t>(best);
}

namespace {

// An error in sixteenths, divided with rounding to the nearest.
int Sixteenths(int AError) { return AError >= 0 ? (AError + 8) / 16 : -((-AError + 8) / 16); }

}  // namespace

TIndexedPicture DitherToPalette(const TBitmap& ABitmap, const TOctreePalette& APalette) {
  TIndexedPicture picture;
  picture.Width = ABitmap.Width();
  picture.Height = ABitmap.Height();
  picture.Palette = APalette.Colors();
  if (ABitmap.Empty() || picture.Palette.empty()) return picture;
  const int width = picture.Width;
  picture.Pixels.resize(static_cast<std::size_t>(width) * picture.Height);
  // Errors in sixteenths for the current and the next row, R, G, B per pixel, one pixel of margin on
  // both sides.
  std::vector<int> current(3 * (width + 2)), next(3 * (width + 2));
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* line = ABitmap.ScanLine(y);
    // After a swap this buffer holds the errors of the row just finished, which must not be added
    // again.
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < width; ++x) {
      int value[3];
      const int bgr[3] = {line[3 * x + 2], line[3 * x + 1], line[3 * x]};
      for (int c = 0; c < 3; ++c) value[c] = std::clamp(bgr[c] + Sixteenths(current[3 * (x + 1) + c]), 0, 255);
      const std::uint8_t index = APalette.IndexOf(static_cast<std::uint8_t>(value[0]),
                                                  static_cast<std::uint8_t>(value[1]),
                                                  static_cast<std::uint8_t>(value[2]));
      picture.Pixels[static_cast<std::size_t>(y) * width + x] = index;
      const TPaletteColor& chosen = picture.Palette[index];
      // Measured from the clamped value, so the part cut off at 0 or 255 is not carried on.
      const int error[3] = {value[0] - chosen.Red, value[1] - chosen.Green, value[2] - chosen.Blue};
      // With the margin, pixel x sits at x + 1 and its right neighbour at x + 2. The four weights
      // add up to 16; shares falling beyond the row's ends land in the margin and are dropped.
      for (int c = 0; c < 3; ++c) {
        current[3 * (x + 2) + c] += error[c] * 7;
        next[3 * x + c] += error[c] * 3;
        next[3 * (x + 1) + c] += error[c] * 5;
        next[3 * (x + 2) + c] += error[c];
      }
    }
    std::swap(current, next);
  }
  return picture;
}

TIndexedPicture QuantizeBitmap(const TBitmap& ABitmap, int AMaxColors) {
  TOctreePalette palette(ABitmap, AMaxColors);
  return DitherToPalette(ABitmap, palette);
}

}  // namespace gui
