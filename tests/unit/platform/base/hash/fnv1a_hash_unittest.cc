/*
 * Pins the 32-bit FNV-1a results for byte strings and UTF-16 text against fixed tables.
 */
#include "platform/base/hash/fnv1a_hash.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Stored keys depend on these values: they must never change.
TEST(Fnv1aHashTest, PinnedValues) {
  struct Case {
    const char* bytes;
    uint32_t hash;
  } bytes_cases[] = {
      {"", 2166136261u},
      {"a", 3826002220u},
      {"foobar", 3214735720u},
  };
  for (const Case& test_case : bytes_cases) {
    SCOPED_TRACE(test_case.bytes);
    EXPECT_EQ(Fnv1aHash32(test_case.bytes), test_case.hash);
  }
  // UTF-16 input needs its own table: "a" gives 723832900 here but 3826002220 as bytes, so the two
  // functions can't stand in for each other.
  struct Utf16Case {
    const char16_t* text;
    uint32_t hash;
  } utf16_cases[] = {
      {u"", 2166136261u},
      {u"a", 723832900u},
      {u"/profile/Partitions/one", 869305236u},
      {u"\u00e9", 1509650188u},
  };
  for (const Utf16Case& test_case : utf16_cases) {
    EXPECT_EQ(Fnv1aHash32OfUtf16(test_case.text), test_case.hash);
  }
}

}  // namespace
}  // namespace base
