/*
 * Checks the table that exchanges dropped files and folders for tokens. Add files an entry under a
 * frame and an origin and returns its token; Find gives the path and the directory flag back only
 * when all three match. The table is reached through static calls with no object to start afresh,
 * so the two tests use different frame ids.
 */
#include "platform/content/public/browser/dropped_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/network/url/gurl.h"

namespace content {
namespace {

// A drop's token names its entry only for the frame and origin it was
// given to.
TEST(DroppedEntriesTest, TokenIsRedeemedOnlyWhereTheDropLanded) {
  const std::pair<int, int> frame{7, 1};
  const url::Origin origin = url::Origin::Create(GURL("https://a.test/page"));
  const base::FilePath folder("dropped/folder");
  const std::string token = DroppedEntries::Add(frame, origin, folder, true);
  // The same path dropped again gets a token of its own, which lets each token carry its own
  // directory flag.
  const std::string other = DroppedEntries::Add(frame, origin, folder, false);
  EXPECT_NE(token, other);
  EXPECT_GE(token.size(), 32u);

  std::optional<DroppedEntries::Entry> found =
      DroppedEntries::Find(frame, origin, token);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, folder);
  EXPECT_TRUE(found->directory);

  struct Case {
    const char* name;
    std::pair<int, int> frame;
    url::Origin origin;
    std::string token;
  };
  // Each case changes one part of a request that was just answered. The unknown token has the real
  // one's length, so it cannot be refused for its length alone.
  const Case refused[] = {
      {"another frame", {7, 2}, origin, token},
      {"another process", {8, 1}, origin, token},
      {"another origin", frame, url::Origin::Create(GURL("https://b.test/")),
       token},
      {"an opaque origin", frame, url::Origin(), token},
      {"an unknown token", frame, origin, std::string(token.size(), '0')},
      {"no token", frame, origin, ""},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(DroppedEntries::Find(c.frame, c.origin, c.token)) << c.name;
  }
}

// Only a frame's newest entries are kept.
TEST(DroppedEntriesTest, OldestEntriesGo) {
  const std::pair<int, int> frame{9, 3};
  const url::Origin origin = url::Origin::Create(GURL("https://a.test/"));
  const std::string first =
      DroppedEntries::Add(frame, origin, base::FilePath("first"), false);
  std::string last;
  // With the first entry this makes 301 for one frame, so any bound up to 300 pushes the first one
  // out while the last remains.
  for (int i = 0; i < 300; ++i) {
    last = DroppedEntries::Add(frame, origin, base::FilePath("next"), false);
  }
  EXPECT_FALSE(DroppedEntries::Find(frame, origin, first));
  EXPECT_TRUE(DroppedEntries::Find(frame, origin, last));
}

}  // namespace
}  // namespace content
