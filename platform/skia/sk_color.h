/*
 * Packs a colour into one 32-bit integer and takes single channels back out by shifting and
 * narrowing.
 */
#ifndef PLATFORM_SKIA_SK_COLOR_H_
#define PLATFORM_SKIA_SK_COLOR_H_

#include <cstdint>

// ARGB: alpha in the top byte, then red, green and blue.
using SkColor = uint32_t;

inline constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
inline constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;

constexpr uint8_t SkColorGetA(SkColor color) {
  return static_cast<uint8_t>(color >> 24);
}
constexpr uint8_t SkColorGetR(SkColor color) {
  // The narrowing cast drops the higher channels: 0x80FF4020 >> 16 is 0x80FF, which leaves 0xFF.
  return static_cast<uint8_t>(color >> 16);
}
constexpr uint8_t SkColorGetG(SkColor color) {
  return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t SkColorGetB(SkColor color) {
  return static_cast<uint8_t>(color);
}

#endif  // PLATFORM_SKIA_SK_COLOR_H_
