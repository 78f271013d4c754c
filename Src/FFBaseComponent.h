// Common base of the engine components and the enumerations they share.
#pragma once

#include <cstdint>
#include <initializer_list>

// Base of the logger, the probe, the converter component and the player. Components are owned by the
// window (or object) that creates them and are never copied.
class TFFBaseComponent {
public:
  TFFBaseComponent() = default;
  virtual ~TFFBaseComponent() = default;
  TFFBaseComponent(const TFFBaseComponent&) = delete;
  TFFBaseComponent& operator=(const TFFBaseComponent&) = delete;
};

// Seek flags; bit n of a TSeekFlags is member n, so the set's value is FFmpeg's seek flag word
// (backward 1, byte 2, any 4, frame 8).
enum TSeekFlag { sfBackward = 0, sfByte = 1, sfAny = 2, sfFrame = 3 };

class TSeekFlags {
public:
  constexpr TSeekFlags() = default;
  constexpr TSeekFlags(std::initializer_list<TSeekFlag> AFlags) {
    for (TSeekFlag flag : AFlags) FBits = static_cast<std::uint8_t>(FBits | (1u << flag));
  }
  constexpr bool Contains(TSeekFlag AFlag) const { return (FBits & (1u << AFlag)) != 0; }
  constexpr void Include(TSeekFlag AFlag) { FBits = static_cast<std::uint8_t>(FBits | (1u << AFlag)); }
  constexpr void Exclude(TSeekFlag AFlag) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << AFlag)); }
  constexpr std::uint8_t Bits() const { return FBits; }
  constexpr bool operator==(const TSeekFlags&) const = default;

private:
  std::uint8_t FBits = 0;
};

// Picture types; ordinals 1 to 7 equal FFmpeg's picture-type numbers.
enum TPictureType { ptUnknown = 0, ptI, ptP, ptB, ptS, ptSI, ptSP, ptBI };
