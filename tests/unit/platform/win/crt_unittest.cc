/*
 * Checks getenv_s in its two steps, a size query with no buffer and then the read. Sizes count the
 * ending NUL, so 0 means unset and 1 means set but empty.
 */
#include "platform/win/crt.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

constexpr char kName[] = "VIREO_CRT_TEST_VARIABLE";

TEST(GetenvSTest, SizeQueryThenRead) {
  unsetenv(kName);
  // Starts off non-zero so that the 0 written for an unset variable shows.
  size_t size = 99;
  EXPECT_EQ(getenv_s(&size, nullptr, 0, kName), 0);
  EXPECT_EQ(size, 0u);

  setenv(kName, "value", 1);
  EXPECT_EQ(getenv_s(&size, nullptr, 0, kName), 0);
  EXPECT_EQ(size, 6u);
  char buffer[6];
  EXPECT_EQ(getenv_s(&size, buffer, sizeof(buffer), kName), 0);
  EXPECT_STREQ(buffer, "value");

  // One byte short of the 6 needed: the call reports the full size and empties the buffer instead
  // of cutting the value.
  char small[5] = "xxxx";
  EXPECT_EQ(getenv_s(&size, small, sizeof(small), kName), ERANGE);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(small, "");

  // Set but empty is not the same as unset.
  setenv(kName, "", 1);
  EXPECT_EQ(getenv_s(&size, nullptr, 0, kName), 0);
  EXPECT_EQ(size, 1u);
  unsetenv(kName);
}

TEST(GetenvSTest, RejectsBadArguments) {
  size_t size = 0;
  char buffer[4];
  EXPECT_EQ(getenv_s(nullptr, nullptr, 0, "PATH"), EINVAL);
  EXPECT_EQ(getenv_s(&size, nullptr, 0, nullptr), EINVAL);
  // A null buffer is a size query only when its size is 0.
  EXPECT_EQ(getenv_s(&size, nullptr, sizeof(buffer), "PATH"), EINVAL);
}

}  // namespace
