#include "src/browser/file_access_path_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"

namespace vireo {
namespace {

// Each kind below a rule, the rule's path and the folders above it, and
// the network paths refused before any rule is read.
TEST(FileAccessPathRulesTest, BlocksByRuleKindAndServer) {
  const std::vector<BlockedPathRule> rules = {
      {base::FilePath("/nowhere-r/all"), BlockKind::kBlockAll},
      {base::FilePath("/nowhere-r/dirs"), BlockKind::kBlockNestedDirectories},
      {base::FilePath("/nowhere-r/only"), BlockKind::kBlockOnlyThis},
      // A deeper rule wins over the one above it.
      {base::FilePath("/nowhere-r/all/open"), BlockKind::kBlockOnlyThis},
  };
  struct Case {
    const char* path;
    bool is_directory;
    bool blocked;
  } cases[] = {
      {"/nowhere-r/all/x.txt", false, true},
      {"/nowhere-r/all/sub", true, true},
      {"/nowhere-r/dirs/x.txt", false, false},
      {"/nowhere-r/dirs/sub", true, true},
      {"/nowhere-r/only/x.txt", false, false},
      {"/nowhere-r/only/sub", true, false},
      {"/nowhere-r/all/open/x.txt", false, false},
      // The rule's own path, under every kind, and what holds a rule.
      {"/nowhere-r/only", true, true},
      {"/nowhere-r/dirs", true, true},
      {"/nowhere-r/all/open", true, true},
      {"/nowhere-r", true, true},
      {"/", true, true},
      {"/nowhere-other/x.txt", false, false},
      // Network paths.
      {"//fileserver/share/x.txt", false, false},
      {"//127.0.0.1/share/x.txt", false, true},
      {"//LocalHost/share/x.txt", false, true},
      {"//./share/x.txt", false, true},
      {"//?/share/x.txt", false, true},
      {"//odd_name/share/x.txt", false, true},
      {"//fileserver/c$/x.txt", false, true},
      {"//fileserver/share/admin$", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ShouldBlockAccessToPath(base::FilePath(c.path), c.is_directory,
                                      {}, rules),
              c.blocked);
  }
  // Extra rules count as the list's do.
  EXPECT_TRUE(ShouldBlockAccessToPath(
      base::FilePath("/nowhere-e/x.txt"), false,
      {{base::FilePath("/nowhere-e"), BlockKind::kBlockAll}}, rules));
}

// A path reaching a blocked folder through a link is blocked; the table
// skips keys without a folder.
TEST(FileAccessPathRulesTest, LinksResolveAndTableBuilds) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath secret = dir.GetPath().Append("secret");
  ASSERT_TRUE(base::CreateDirectory(secret));
  const base::FilePath link = dir.GetPath().Append("link");
  ASSERT_EQ(symlink(secret.value().c_str(), link.value().c_str()), 0);
  const std::vector<BlockedPathRule> rules = {
      {NormalizeRulePath(secret), BlockKind::kBlockAll}};
  ASSERT_TRUE(base::WriteFile(secret.Append("a.txt"), "a"));
  EXPECT_TRUE(ShouldBlockAccessToPath(link.Append("a.txt"), false, {}, rules));
  // Also a file still to be made there.
  EXPECT_TRUE(
      ShouldBlockAccessToPath(link.Append("new.txt"), false, {}, rules));
  EXPECT_TRUE(ShouldBlockAccessToPath(link, true, {}, rules));
  EXPECT_FALSE(
      ShouldBlockAccessToPath(dir.GetPath().Append("b.txt"), false, {}, rules));

  const PathRuleEntry table[] = {
      {-1, "/nowhere-t", BlockKind::kBlockAll},
      {987654, "x", BlockKind::kBlockAll},
  };
  std::vector<BlockedPathRule> built = BuildBlockedPathRules(true, table, 2);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].path.value(), "/nowhere-t");
  EXPECT_EQ(BuildBlockedPathRules(false).size() <= kPathRuleCount, true);
}

}  // namespace
}  // namespace vireo
