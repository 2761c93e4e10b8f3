/*
 * Checks that UuidFromStringA turns the 36-character text form into the fields of a GUID, and that
 * it leaves the GUID alone when it refuses a text.
 */
#include "platform/win/rpc.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/win_util.h"

namespace {

// Parses a copy because RPC_CSTR points to non-const characters.
RPC_STATUS Parse(const char* text, GUID* guid) {
  std::string copy(text);
  return UuidFromStringA(reinterpret_cast<RPC_CSTR>(copy.data()), guid);
}

TEST(UuidFromStringATest, ParsesTheTextFormAndRoundTrips) {
  GUID guid;
  ASSERT_EQ(Parse("0a1b2c3d-4E5F-6071-8293-a4b5c6d7e8f9", &guid), RPC_S_OK);
  EXPECT_EQ(guid.Data1, 0x0a1b2c3du);
  EXPECT_EQ(guid.Data2, 0x4e5f);
  EXPECT_EQ(guid.Data3, 0x6071);
  EXPECT_EQ(guid.Data4[0], 0x82);
  EXPECT_EQ(guid.Data4[7], 0xf9);
  EXPECT_EQ(base::UTF16ToUTF8(base::win::WStringFromGUID(guid)),
            "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
}

TEST(UuidFromStringATest, RefusesMalformedTextsAndKeepsTheId) {
  // Each text breaks the form in one way. The last keeps the length of 36 but has its final dash
  // one place early.
  const char* texts[] = {
      "",
      "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}",
      "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f",
      "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9a",
      "0a1b2c3d_4e5f-6071-8293-a4b5c6d7e8f9",
      "0a1b2c3g-4e5f-6071-8293-a4b5c6d7e8f9",
      "0a1b2c3d-4e5f-6071-829-3a4b5c6d7e8f9",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Preset so that a partial parse would show: the first group would overwrite Data1.
    GUID guid = {1, 2, 3, {4}};
    EXPECT_EQ(Parse(text, &guid), RPC_S_INVALID_STRING_UUID);
    EXPECT_EQ(guid.Data1, 1u);
  }
}

}  // namespace
