// Edits of the time stamps of written files (see "damaged time stamps" in MediaGenerator.h).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/MediaGenerator.h"

namespace testing_support {

namespace {

using Bytes = std::string;

bool Fail(std::string* AError, const std::string& AWhy) {
  if (AError != nullptr) *AError = AWhy;
  return false;
}

bool ReadWhole(const std::string& APath, Bytes& ABytes) {
  std::ifstream in(APath, std::ios::binary);
  ABytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

bool WriteWhole(const std::string& APath, const Bytes& ABytes) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  return out.good();
}

std::uint8_t At(const Bytes& ABytes, std::size_t AIndex) { return static_cast<std::uint8_t>(ABytes[AIndex]); }

// A PES time stamp: 33 bits in five bytes, behind a four-bit prefix, with marker bits.
std::int64_t ReadPesTime(const Bytes& ABytes, std::size_t AAt) {
  return (static_cast<std::int64_t>((At(ABytes, AAt) >> 1) & 7) << 30) | (static_cast<std::int64_t>(At(ABytes, AAt + 1)) << 22) |
         (static_cast<std::int64_t>(At(ABytes, AAt + 2) >> 1) << 15) | (static_cast<std::int64_t>(At(ABytes, AAt + 3)) << 7) |
         (At(ABytes, AAt + 4) >> 1);
}

void WritePesTime(Bytes& ABytes, std::size_t AAt, int APrefix, std::int64_t ATime) {
  const std::uint64_t v = static_cast<std::uint64_t>(ATime) & ((std::uint64_t{1} << 33) - 1);
  ABytes[AAt] = static_cast<char>((APrefix << 4) | ((v >> 29) & 0x0E) | 1);
  ABytes[AAt + 1] = static_cast<char>((v >> 22) & 0xFF);
  ABytes[AAt + 2] = static_cast<char>(((v >> 14) & 0xFE) | 1);
  ABytes[AAt + 3] = static_cast<char>((v >> 7) & 0xFF);
  ABytes[AAt + 4] = static_cast<char>(((v << 1) & 0xFE) | 1);
}

// The length of an EBML variable-size integer from its first byte (1..8; 0 for an invalid one).
int VintLength(std::uint8_t AFirst) {
  for (int length = 1; length <= 8; ++length)
    if ((AFirst & (0x80 >> (length - 1))) != 0) return length;
  return 0;
}

// A big-endian number of ABytes (1..8) bytes at AAt.
std::uint64_t ReadBigEndian(const Bytes& ABytes, std::size_t AAt, int ABytesLong) {
  std::uint64_t value = 0;
  for (int i = 0; i < ABytesLong; ++i) value = (value << 8) | At(ABytes, AAt + i);
  return value;
}

void WriteBigEndian(Bytes& ABytes, std::size_t AAt, int ABytesLong, std::uint64_t AValue) {
  for (int i = ABytesLong - 1; i >= 0; --i, AValue >>= 8) ABytes[AAt + i] = static_cast<char>(AValue & 0xFF);
}

// An MP4 box: where its content begins and ends, and its type.
struct TBox {
  std::size_t Content = 0, End = 0;
  std::string Type;
};

// The boxes from AFrom to ATo, in order (a box whose size leaves the range ends the list).
std::vector<TBox> BoxesIn(const Bytes& ABytes, std::size_t AFrom, std::size_t ATo) {
  std::vector<TBox> boxes;
  while (AFrom + 8 <= ATo) {
    std::uint64_t size = ReadBigEndian(ABytes, AFrom, 4);
    std::size_t header = 8;
    if (size == 1 && AFrom + 16 <= ATo) {
      size = ReadBigEndian(ABytes, AFrom + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = ATo - AFrom;
    }
    if (size < header || size > ATo - AFrom) break;
    boxes.push_back({AFrom + header, AFrom + static_cast<std::size_t>(size), ABytes.substr(AFrom + 4, 4)});
    AFrom += static_cast<std::size_t>(size);
  }
  return boxes;
}

// The first box of AType among ABoxes; one with an empty type where there is none.
TBox FindBox(const std::vector<TBox>& ABoxes, const char* AType) {
  for (const TBox& box : ABoxes)
    if (box.Type == AType) return box;
  return {};
}

}  // namespace

bool SetMp4EditListStart(const std::string& APath, const std::string& AHandler, std::int64_t AMediaTime,
                         std::int64_t* AWas, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  const TBox moov = FindBox(BoxesIn(bytes, 0, bytes.size()), "moov");
  if (moov.Type.empty()) return Fail(AError, "no moov box in " + APath);
  for (const TBox& trak : BoxesIn(bytes, moov.Content, moov.End)) {
    if (trak.Type != "trak") continue;
    const std::vector<TBox> parts = BoxesIn(bytes, trak.Content, trak.End);
    const TBox mdia = FindBox(parts, "mdia");
    const TBox hdlr = FindBox(BoxesIn(bytes, mdia.Content, mdia.End), "hdlr");
    // hdlr: version and flags, pre_defined, then the handler type.
    if (hdlr.Type.empty() || hdlr.Content + 12 > hdlr.End || bytes.compare(hdlr.Content + 8, 4, AHandler) != 0) continue;
    const TBox edts = FindBox(parts, "edts");
    const TBox elst = FindBox(BoxesIn(bytes, edts.Content, edts.End), "elst");
    if (elst.Type.empty()) return Fail(AError, "the " + AHandler + " track of " + APath + " has no edit list");
    // elst: version and flags, the entry count, then each entry's segment duration and media time (32
    // bits each in version 0, 64 in version 1).
    const int width = At(bytes, elst.Content) == 1 ? 8 : 4;
    const std::size_t mediaTime = elst.Content + 8 + width;
    if (ReadBigEndian(bytes, elst.Content + 4, 4) == 0 || mediaTime + width > elst.End)
      return Fail(AError, "the edit list of the " + AHandler + " track of " + APath + " is empty");
    const std::uint64_t was = ReadBigEndian(bytes, mediaTime, width);
    if (AWas != nullptr)
      *AWas = width == 4 ? static_cast<std::int32_t>(was) : static_cast<std::int64_t>(was);
    WriteBigEndian(bytes, mediaTime, width, static_cast<std::uint64_t>(AMediaTime));
    if (!WriteWhole(APath, bytes)) return Fail(AError, "cannot write " + APath);
    return true;
  }
  return Fail(AError, "no " + AHandler + " track in " + APath);
}

bool EditTransportStreamStamps(const std::string& APath, const TransportStampEdit& AEdit, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  constexpr std::size_t kPacket = 188;
  std::map<int, int> counts;
  bool edited = false;
  for (std::size_t at = 0; at + kPacket <= bytes.size(); at += kPacket) {
    if (At(bytes, at) != 0x47) return Fail(AError, "no transport packet at byte " + std::to_string(at));
    if ((At(bytes, at + 1) & 0x40) == 0) continue;  // no PES starts in it
    const int pid = ((At(bytes, at + 1) & 0x1f) << 8) | At(bytes, at + 2);
    const int control = (At(bytes, at + 3) >> 4) & 3;
    if ((control & 1) == 0) continue;  // no payload
    const std::size_t pes = at + 4 + ((control & 2) != 0 ? 1 + At(bytes, at + 4) : 0);
    if (pes + 19 > at + kPacket || At(bytes, pes) != 0 || At(bytes, pes + 1) != 0 || At(bytes, pes + 2) != 1) continue;
    const int flags = At(bytes, pes + 7) >> 6;  // 2: a presentation time, 3: and a decoding time
    if (flags != 2 && flags != 3) continue;
    const int number = ++counts[pid];
    std::int64_t pts = ReadPesTime(bytes, pes + 9);
    std::int64_t dts = flags == 3 ? ReadPesTime(bytes, pes + 14) : -1;
    if (!AEdit(pid, number, pts, dts)) continue;
    edited = true;
    WritePesTime(bytes, pes + 9, flags == 3 ? 3 : 2, pts);
    if (flags == 3) WritePesTime(bytes, pes + 14, 1, dts);
  }
  if (!edited) return Fail(AError, "no time stamp edited in " + APath);
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

bool EditProgramStreamStamps(const std::string& APath, const ProgramStampEdit& AEdit, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  int pictures = 0, sounds = 0;
  bool edited = false;
  std::size_t at = 0;
  while (at + 6 <= bytes.size()) {
    if (At(bytes, at) != 0 || At(bytes, at + 1) != 0 || At(bytes, at + 2) != 1)
      return Fail(AError, "no start code at byte " + std::to_string(at));
    const int id = At(bytes, at + 3);
    if (id == 0xB9) break;  // the program's end
    if (id == 0xBA) {
      // A pack header: MPEG-2's of 14 bytes and its stuffing, MPEG-1's of 12.
      if ((At(bytes, at + 4) & 0xC0) == 0x40) {
        if (at + 14 > bytes.size()) break;
        at += 14 + (At(bytes, at + 13) & 7);
      } else {
        at += 12;
      }
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(At(bytes, at + 4)) << 8) | At(bytes, at + 5);
    const std::size_t end = at + 6 + length;
    if (end > bytes.size()) return Fail(AError, "a packet past the end at byte " + std::to_string(at));
    const bool video = id >= 0xE0 && id <= 0xEF, sound = id >= 0xC0 && id <= 0xDF;
    if (video || sound) {
      std::size_t pts = 0, dts = 0;  // where the times are; 0 none
      std::size_t header = at + 6;
      if ((At(bytes, header) & 0xC0) == 0x80) {  // MPEG-2: flags, then the header's length
        const int flags = At(bytes, header + 1) >> 6;
        if (flags >= 2) pts = header + 3;
        if (flags == 3) dts = header + 8;
      } else {  // MPEG-1: stuffing, a buffer size, then the times behind their prefixes
        while (header < end && At(bytes, header) == 0xFF) ++header;
        if (header < end && (At(bytes, header) & 0xC0) == 0x40) header += 2;
        if (header < end && (At(bytes, header) & 0xE0) == 0x20) pts = header;
        if (header < end && (At(bytes, header) & 0xF0) == 0x30) dts = header + 5;
      }
      if (pts != 0 && dts + 5 <= end && pts + 5 <= end) {
        std::int64_t presented = ReadPesTime(bytes, pts);
        std::int64_t decoded = dts != 0 ? ReadPesTime(bytes, dts) : -1;
        if (AEdit(video, video ? ++pictures : ++sounds, presented, decoded)) {
          edited = true;
          WritePesTime(bytes, pts, dts != 0 ? 3 : 2, presented);
          if (dts != 0) WritePesTime(bytes, dts, 1, decoded);
        }
      }
    }
    at = end;
  }
  if (!edited) return Fail(AError, "no time stamp edited in " + APath);
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

bool EditFlvStamps(const std::string& APath, const FlvStampEdit& AEdit, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  if (bytes.size() < 13 || bytes.compare(0, 3, "FLV") != 0) return Fail(AError, APath + " is no FLV file");
  auto number = [&](std::size_t AAt, int ABytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < ABytes; ++i) value = (value << 8) | At(bytes, AAt + i);
    return value;
  };
  bool edited = false;
  // The header's length, then the first tag after the size of the (absent) tag before it.
  for (std::size_t at = number(5, 4) + 4; at + 11 <= bytes.size(); at += 11 + number(at + 1, 3) + 4) {
    const int type = At(bytes, at) & 0x1f;
    if (type != 8 && type != 9) continue;
    const std::uint32_t time = number(at + 4, 3) | (static_cast<std::uint32_t>(At(bytes, at + 7)) << 24);
    const std::uint32_t changed = AEdit(type == 9, time);
    bytes[at + 4] = static_cast<char>((changed >> 16) & 0xFF);
    bytes[at + 5] = static_cast<char>((changed >> 8) & 0xFF);
    bytes[at + 6] = static_cast<char>(changed & 0xFF);
    bytes[at + 7] = static_cast<char>(changed >> 24);
    edited = edited || changed != time;
  }
  if (!edited) return Fail(AError, "no time stamp edited in " + APath);
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

bool EditMatroskaClusters(const std::string& APath, const MatroskaClusterEdit& AEdit, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  const std::string clusterId("\x1f\x43\xb6\x75", 4);
  bool edited = false;
  int cluster = 0;
  for (std::size_t at = bytes.find(clusterId); at != std::string::npos; at = bytes.find(clusterId, at + clusterId.size())) {
    ++cluster;
    const std::size_t sizeAt = at + clusterId.size();
    const int sizeLength = sizeAt < bytes.size() ? VintLength(At(bytes, sizeAt)) : 0;
    const std::size_t body = sizeAt + static_cast<std::size_t>(sizeLength);
    // The CRC-32 element (id BF, size 4), then the time stamp (id E7) of at most six bytes.
    if (sizeLength == 0 || body + 8 > bytes.size() || At(bytes, body) != 0xBF || At(bytes, body + 1) != 0x84 ||
        At(bytes, body + 6) != 0xE7)
      return Fail(AError, "cluster " + std::to_string(cluster) + " does not begin with a CRC-32 and its time stamp");
    const std::size_t stamp = body + 6;
    const int length = At(bytes, stamp + 1) & 0x7f;
    if ((At(bytes, stamp + 1) & 0x80) == 0 || length < 1 || length > 6 || stamp + 2 + length > bytes.size())
      return Fail(AError, "an unexpected cluster time stamp");
    std::uint64_t time = 0;
    for (int i = 0; i < length; ++i) time = (time << 8) | At(bytes, stamp + 2 + i);
    if (!AEdit(cluster, time)) continue;
    edited = true;
    // The new time stamp in eight bytes; what is left of the room (the CRC-32's six bytes and the old
    // time stamp's) becomes a Void element (id EC), which needs two bytes at least.
    Bytes replacement("\xE7\x88", 2);
    for (int i = 7; i >= 0; --i) replacement.push_back(static_cast<char>((time >> (8 * i)) & 0xFF));
    const std::size_t room = 6 + 2 + static_cast<std::size_t>(length);
    const std::size_t left = room - replacement.size();
    if (left == 1) return Fail(AError, "no room for the longer time stamp");
    if (left >= 2) {
      replacement.push_back(static_cast<char>(0xEC));
      replacement.push_back(static_cast<char>(0x80 | (left - 2)));
      replacement.append(left - 2, '\0');
    }
    bytes.replace(body, room, replacement);
  }
  if (!edited) return Fail(AError, "no cluster time stamp edited in " + APath);
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

bool ShiftMatroskaCluster(const std::string& APath, int ACluster, std::int64_t AAddMs, std::string* AError) {
  return EditMatroskaClusters(
      APath,
      [&](int AIndex, std::uint64_t& ATime) {
        if (AIndex != ACluster) return false;
        ATime += static_cast<std::uint64_t>(AAddMs);
        return true;
      },
      AError);
}

bool SetAviStreamHeaderField(const std::string& APath, const std::string& AType, int AOffset, std::uint32_t AValue,
                             std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "AVI ") != 0) return Fail(AError, APath + " is no AVI file");
  if (AType.size() != 4 || AOffset < 0 || AOffset % 4 != 0) return Fail(AError, "an unexpected stream header field");
  bool edited = false;
  // Each stream header chunk: "strh", its size, then fccType first among its fields (little-endian).
  for (std::size_t at = bytes.find("strh"); at != std::string::npos; at = bytes.find("strh", at + 4)) {
    const std::size_t data = at + 8;
    const std::size_t size = At(bytes, at + 4) | (At(bytes, at + 5) << 8) | (At(bytes, at + 6) << 16) |
                             (static_cast<std::size_t>(At(bytes, at + 7)) << 24);
    if (data + size > bytes.size() || static_cast<std::size_t>(AOffset) + 4 > size || bytes.compare(data, 4, AType) != 0)
      continue;
    for (int i = 0; i < 4; ++i) bytes[data + AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
    edited = true;
  }
  if (!edited) return Fail(AError, "no " + AType + " stream header in " + APath);
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

bool SetHeaderLength(const std::string& APath, double ASeconds, std::string* AError) {
  Bytes bytes;
  if (!ReadWhole(APath, bytes)) return Fail(AError, "cannot read " + APath);
  auto putDouble = [&](std::size_t AAt, double AValue) {
    std::uint64_t raw = 0;
    static_assert(sizeof raw == sizeof AValue);
    std::memcpy(&raw, &AValue, sizeof raw);
    for (int i = 0; i < 8; ++i) bytes[AAt + i] = static_cast<char>((raw >> (8 * (7 - i))) & 0xFF);
  };
  if (bytes.compare(0, 3, "FLV") == 0) {
    // The AMF name "duration" (a 16-bit length before it), then the number's marker (0) and its 8 bytes.
    const std::string name("\x00\x08" "duration\x00", 11);
    const std::size_t at = bytes.find(name);
    if (at == std::string::npos || at + name.size() + 8 > bytes.size()) return Fail(AError, "no duration in " + APath);
    if (ASeconds < 0) bytes[at + 2] = 'X';  // "Xuration": an entry no demuxer reads
    else putDouble(at + name.size(), ASeconds);
  } else {
    // Duration (id 44 89), size 8, in milliseconds as the segment's TimestampScale of FFmpeg's muxer.
    const std::string name("\x44\x89\x88", 3);
    const std::size_t at = bytes.find(name);
    if (bytes.compare(0, 4, "\x1a\x45\xdf\xa3") != 0 || at == std::string::npos || at + 11 > bytes.size())
      return Fail(AError, "no 8-byte Duration in " + APath);
    if (ASeconds < 0) {
      // A Void element (id EC) of the same 11 bytes: 9 bytes of content.
      bytes.replace(at, 11, std::string("\xEC\x89", 2) + std::string(9, '\0'));
    } else {
      putDouble(at + 3, ASeconds * 1000.0);
    }
  }
  return WriteWhole(APath, bytes) || Fail(AError, "cannot write " + APath);
}

}  // namespace testing_support
