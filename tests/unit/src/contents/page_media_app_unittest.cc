// Media elements and image decoding through the real executable: pages
// play no media here, so media elements say so as a browser does for an
// element without a playable source (play() rejecting, canPlayType empty,
// checked property setters), and img.decode() settles with the image's
// load, an undecodable image firing "error".

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageMediaAppTest, MediaElementsAndImageDecoding) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_media"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "classes: true true 4 3\n"
            "play: NotSupportedError true true false \"\" 0 3 0\n"
            "state: 0.25 3 true false true IndexSizeError,TypeError,TypeError\n"
            "decode: resolved 1 EncodingError true EncodingError true error\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
