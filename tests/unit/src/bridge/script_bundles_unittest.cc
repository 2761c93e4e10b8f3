/*
 * Checks the table of embedded script bundles and how it is merged into a loader's sources. The
 * first test looks up each listed id and checks the bundle's size and text, the second merges a
 * small made-up map, and the third compares the real ids with those of a running Node environment.
 * Together they hold that a bundle neither replaces a Node source nor shares an id with one.
 */
#include "src/bridge/script_bundles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <v8-function.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

TEST(ScriptBundlesTest, HoldsEightAsciiBundlesUnderTheirIds) {
  const std::string_view kIdsInTableOrder[] = {
      kBrowserBundleId,           kRendererBundleId,      kWorkerBundleId,
      kSandboxedRendererBundleId, kIsolatedWorldBundleId, kUtilityBundleId,
      kScriptRuntimeBundleId,     kCommonBundleId};
  // Paired by index with the ids above, so a new or reordered id needs the same change here.
  const size_t kIdLengths[] = {26, 29, 23, 34, 27, 28, 26, 25};
  EXPECT_EQ(GetScriptBundleMap().size(), kScriptBundleCount);
  for (size_t i = 0; i < std::size(kIdsInTableOrder); ++i) {
    std::string_view id = kIdsInTableOrder[i];
    SCOPED_TRACE(id);
    EXPECT_EQ(id.size(), kIdLengths[i]);
    const ScriptBundle* bundle = FindScriptBundle(id);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->id(), id);
    EXPECT_EQ(bundle->length(), bundle->text().size());
    EXPECT_THAT(bundle->text(), ::testing::HasSubstr("'use strict';"));
    EXPECT_TRUE(std::all_of(
        bundle->text().begin(), bundle->text().end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  }
  EXPECT_EQ(FindScriptBundle("fs"), nullptr);
}

TEST(ScriptBundlesTest, MergeKeepsTheLoadersOwnSources) {
  using SourceMap = std::map<std::string, std::string, std::less<>>;
  const SourceMap bundles = {{"fs", "bundle fs"}, {"vireo/a", "bundle a"}};
  // Two loaders of one process each get every bundle.
  for (SourceMap sources : {SourceMap{{"fs", "node fs"}, {"path", "node"}},
                            SourceMap{{"fs", "node fs"}}}) {
    // Only "vireo/a" is new to either loader, so the sizes go from 2 to 3 and from 1 to 2, while
    // "fs" keeps Node's text.
    const size_t node_count = sources.size();
    MergeRuntimeBundles(bundles, &sources);
    EXPECT_EQ(sources.size(), node_count + 1);
    EXPECT_EQ(sources["fs"], "node fs");
    EXPECT_EQ(sources["vireo/a"], "bundle a");
  }
}

// The build refuses ids that Node's library holds; this checks the result
// against the built-in ids a running Node environment reports.
TEST(ScriptBundlesTest, NoBundleIdIsANodeBuiltinId) {
  test::IsolateHostForTesting host;
  host.StartNodeEnvironment();
  std::string ids =
      host.Run("Object.keys(process.binding('natives')).join('\\n')");
  std::vector<std::string> builtin_ids;
  for (size_t start = 0; start < ids.size();) {
    // The last id has no newline after it: find() gives npos, which min() cuts to the string's
    // size, and the next start then ends the loop.
    size_t end = std::min(ids.find('\n', start), ids.size());
    builtin_ids.push_back(ids.substr(start, end - start));
    start = end + 1;
  }
  // Guards the loop below, which would pass for nothing on an empty or badly split list.
  ASSERT_THAT(builtin_ids, ::testing::Contains("internal/bootstrap/node"));
  for (const auto& [id, bundle] : GetScriptBundleMap()) {
    EXPECT_THAT(builtin_ids, ::testing::Not(::testing::Contains(id)));
  }
}

}  // namespace
}  // namespace vireo
