#ifndef SRC_BROWSER_FILE_ACCESS_PATH_RULES_H_
#define SRC_BROWSER_FILE_ACCESS_PATH_RULES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/files/file_path.h"

namespace vireo {

// How much of the file system a rule keeps from pages.
enum class BlockKind : int32_t {
  // The path and everything below it.
  kBlockAll = 0,
  // The path and the folders below it; files below it are allowed.
  kBlockNestedDirectories = 1,
  // Only the path itself.
  kBlockOnlyThis = 2,
};

// One rule of the table: a path-service key (or -1 for an absolute
// `path`), the text appended to the key's folder (none for the folder
// itself), and its kind.
struct PathRuleEntry {
  int base_key;
  const char* path;
  BlockKind kind;
};

struct BlockedPathRule {
  base::FilePath path;
  BlockKind kind = BlockKind::kBlockAll;
};

// The sensitive places of this platform's file systems, in order.
inline constexpr size_t kPathRuleCount = 19;
extern const PathRuleEntry kPathRules[kPathRuleCount];

// The rules of `table`, skipping keys the path service has no folder for;
// `normalize` passes each through `NormalizeRulePath`. May block.
std::vector<BlockedPathRule> BuildBlockedPathRules(
    bool normalize,
    const PathRuleEntry* table = kPathRules,
    size_t count = kPathRuleCount);

// A relative path made absolute, then links resolved where the path
// exists (else in its folder, where that exists); an empty path stays
// empty. May block.
base::FilePath NormalizeRulePath(const base::FilePath& path);

// Whether a page may not use `path` (a file, or a folder when
// `is_directory`): network paths of local or odd servers and of
// administrative shares; the path of a rule or a folder holding one; and
// what lies below the deepest rule above the path, by its kind. `extra`
// rules are read first. May block.
bool ShouldBlockAccessToPath(const base::FilePath& path,
                             bool is_directory,
                             const std::vector<BlockedPathRule>& extra,
                             const std::vector<BlockedPathRule>& rules);

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_PATH_RULES_H_
