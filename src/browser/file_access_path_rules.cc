/*
 * Decides whether access to a file or folder is refused, by testing its path against a table of
 * protected places. BuildBlockedPathRules turns the table into rules, and ShouldBlockAccessToPath
 * checks the resolved path against them and the caller's extra rules. Both sides must be resolved
 * through NormalizeRulePath, or a link could make them miss each other. The main rules are
 * compared as passed in, so they need to be built with normalize set; extra rules are resolved on
 * each call.
 */
#include "src/browser/file_access_path_rules.h"

#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"

namespace vireo {
namespace {

// The server names that stand for this machine.
constexpr char kLocalHostName[] = "localhost";
static_assert(std::string_view(kLocalHostName).size() == 9);

bool Equals(const base::FilePath& a, const base::FilePath& b) {
  return a.StripTrailingSeparators() == b.StripTrailingSeparators();
}

// "//server/share/...": the second form of a root POSIX leaves open,
// which this platform reads as a network path.
bool IsNetworkPath(const base::FilePath& path) {
  const std::string& text = path.value();
  return text.size() > 2 && text[0] == '/' && text[1] == '/' && text[2] != '/';
}

// Names with anything but ASCII letters, digits, dots and hyphens count too, so my_host and [::1]
// are refused.
bool IsOddServer(const std::string& server) {
  if (base::EqualsCaseInsensitiveASCII(server, kLocalHostName) ||
      server == "." || server == "?" || server == "127.0.0.1") {
    return true;
  }
  for (char c : server) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '.' && c != '-') {
      return true;
    }
  }
  return false;
}

}  // namespace

// Ours: the system's own trees, the home folder itself, and the home's
// secrets and settings. Files in the shared program trees may be opened
// (a page may be given a document kept there), their folders may not.
const PathRuleEntry kPathRules[kPathRuleCount] = {
    {-1, "/", BlockKind::kBlockOnlyThis},
    {-1, "/bin", BlockKind::kBlockAll},
    {-1, "/boot", BlockKind::kBlockAll},
    {-1, "/dev", BlockKind::kBlockAll},
    {-1, "/etc", BlockKind::kBlockAll},
    {-1, "/lib", BlockKind::kBlockAll},
    {-1, "/proc", BlockKind::kBlockAll},
    {-1, "/root", BlockKind::kBlockAll},
    {-1, "/run", BlockKind::kBlockAll},
    {-1, "/sbin", BlockKind::kBlockAll},
    {-1, "/sys", BlockKind::kBlockAll},
    {-1, "/usr", BlockKind::kBlockNestedDirectories},
    {-1, "/var", BlockKind::kBlockAll},
    {base::DIR_HOME, nullptr, BlockKind::kBlockOnlyThis},
    {base::DIR_HOME, ".ssh", BlockKind::kBlockAll},
    {base::DIR_HOME, ".gnupg", BlockKind::kBlockAll},
    {base::DIR_HOME, ".pki", BlockKind::kBlockAll},
    {base::DIR_ROAMING_APP_DATA, nullptr, BlockKind::kBlockAll},
    {base::DIR_USER_DESKTOP, nullptr, BlockKind::kBlockOnlyThis},
};

std::vector<BlockedPathRule> BuildBlockedPathRules(bool normalize,
                                                   const PathRuleEntry* table,
                                                   size_t count) {
  std::vector<BlockedPathRule> rules;
  for (size_t i = 0; i < count; ++i) {
    const PathRuleEntry& entry = table[i];
    base::FilePath path;
    // -1 marks a literal path, which must not be null. Otherwise base_key names a directory to
    // look up, and a null path means that directory itself; if the lookup fails, the rule is left
    // out.
    if (entry.base_key == -1) {
      path = base::FilePath(entry.path);
    } else {
      if (!base::PathService::Get(entry.base_key, &path)) {
        continue;
      }
      if (entry.path) {
        path = path.Append(entry.path);
      }
    }
    // Where /bin is a link to /usr/bin, a given /bin/ls resolves to /usr/bin/ls. Only the resolved
    // rule stops it; otherwise the /usr rule would let the file through.
    if (normalize) {
      path = NormalizeRulePath(path);
    }
    rules.push_back({path, entry.kind});
  }
  return rules;
}

base::FilePath NormalizeRulePath(const base::FilePath& path) {
  base::FilePath absolute = path;
  if (!path.empty() && !path.IsAbsolute()) {
    base::FilePath current;
    if (base::PathService::Get(base::DIR_CURRENT, &current)) {
      absolute = current.Append(path);
    }
  }
  if (absolute.empty()) {
    return absolute;
  }
  base::FilePath resolved = base::MakeAbsoluteFilePath(absolute);
  if (!resolved.empty()) {
    return resolved;
  }
  // A file still to be made (a save's target): its folder decides, so a
  // link to a blocked folder cannot hide it.
  const base::FilePath folder = base::MakeAbsoluteFilePath(absolute.DirName());
  return folder.empty() ? absolute : folder.Append(absolute.BaseName());
}

bool ShouldBlockAccessToPath(const base::FilePath& given,
                             bool is_directory,
                             const std::vector<BlockedPathRule>& extra,
                             const std::vector<BlockedPathRule>& rules) {
  if (IsNetworkPath(given)) {
    const std::vector<std::string> parts =
        base::SplitString(given.value().substr(2), "/", base::KEEP_WHITESPACE,
                          base::SPLIT_WANT_NONEMPTY);
    // {server, share, ...} after the root.
    if (!parts.empty() && IsOddServer(parts[0])) {
      VLOG(1) << "blocked network path of server " << parts[0];
      return true;
    }
    // Each part after the server is tested, so //srv/c$/x is refused at c$.
    for (size_t i = 1; i < parts.size(); ++i) {
      if (base::EndsWith(parts[i], "$")) {
        VLOG(1) << "blocked administrative share " << given.value();
        return true;
      }
    }
  }
  const base::FilePath path = NormalizeRulePath(given);
  const BlockedPathRule* kept = nullptr;
  base::FilePath kept_path;
  for (const std::vector<BlockedPathRule>* list : {&extra, &rules}) {
    for (const BlockedPathRule& rule : *list) {
      const base::FilePath rule_path =
          list == &extra ? NormalizeRulePath(rule.path) : rule.path;
      // An exact match is blocked whatever the rule's kind, and so is a folder that contains a
      // protected place: /home would take in /home/u.
      if (Equals(path, rule_path) || path.IsParent(rule_path)) {
        VLOG(1) << "blocked " << path.value() << " at rule "
                << rule_path.value();
        return true;
      }
      // Of the rules above the path, the deepest decides. For /home/u/.ssh/id the choice ends at
      // /home/u/.ssh, whose kBlockAll refuses it, not at / or /home/u. When two rules share a path
      // the first found stays, so an extra rule wins over a main one.
      if (rule_path.IsParent(path) &&
          (!kept || kept_path.IsParent(rule_path))) {
        kept = &rule;
        kept_path = rule_path;
      }
    }
  }
  // A path below no rule is allowed. Under /usr, the file /usr/share/a.pdf is allowed while the
  // folder /usr/share is refused.
  const bool allowed =
      !kept || kept->kind == BlockKind::kBlockOnlyThis ||
      (kept->kind == BlockKind::kBlockNestedDirectories && !is_directory);
  VLOG(1) << (allowed ? "allowed " : "blocked ") << path.value()
          << (kept ? " below rule " + kept_path.value() : std::string());
  return !allowed;
}

}  // namespace vireo
