/*
 * Loads an extension from a folder and maps names from manifests or URLs to paths under a root.
 * LoadExtension reads the dictionary through LoadManifest, hands it to Extension::Create, then
 * checks the background, content-script and devtools files that the new extension lists. Names go
 * through ResolveRelative, which looks at the text alone; ResolveInsideRoot adds the checks on
 * disk. LoadManifest and the file checks write `*error` without testing the pointer, so it must
 * not be null.
 */
#include "platform/extensions/common/file_util.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/strings/string_split.h"
#include "platform/extensions/common/manifest_constants.h"

namespace extensions::file_util {

namespace {

namespace errors = manifest_errors;
namespace keys = manifest_keys;

// A manifest larger than this is not read.
constexpr size_t kMaxManifestSize = 1 << 20;

// Checks one file the manifest names under `key`.
bool CheckNamedFile(const base::FilePath& folder,
                    const std::string& relative,
                    std::string_view key,
                    std::string* error) {
  // ResolveRelative also returns an empty path for an empty name, so that case is reported as
  // lying outside the folder.
  base::FilePath path = ResolveRelative(folder, relative);
  if (path.empty()) {
    *error = std::string(errors::kFileOutsideStart) + relative +
             errors::kFileOutsideEnd;
    return false;
  }
  struct stat info;
  // A directory is refused like a missing file, with the same message.
  if (stat(path.value().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = std::string(errors::kFileMissingStart) + relative +
             errors::kFileNamedBy + std::string(key) + errors::kFileNamedByEnd;
    return false;
  }
  return true;
}

// Stops at the first bad file, so `*error` tells of one file even when several are missing.
bool CheckNamedFiles(const Extension& extension, std::string* error) {
  const base::FilePath& folder = extension.path();
  const Extension::Background& background = extension.background();
  if (!background.page.empty() &&
      !CheckNamedFile(folder, background.page, keys::kBackground, error)) {
    return false;
  }
  for (const std::string& script : background.scripts) {
    if (!CheckNamedFile(folder, script, keys::kBackground, error)) {
      return false;
    }
  }
  for (const Extension::ContentScript& script : extension.content_scripts()) {
    for (const std::vector<std::string>* files : {&script.js, &script.css}) {
      for (const std::string& file : *files) {
        if (!CheckNamedFile(folder, file, keys::kContentScripts, error)) {
          return false;
        }
      }
    }
  }
  if (!extension.devtools_page().empty() &&
      !CheckNamedFile(folder, extension.devtools_page(), keys::kDevtoolsPage,
                      error)) {
    return false;
  }
  return true;
}

}  // namespace

std::optional<base::Value::Dict> LoadManifest(const base::FilePath& folder,
                                              std::string* error) {
  std::string text;
  // The limit, 1 << 20, is 1,048,576 bytes; a larger manifest gets the same message as a missing
  // one.
  if (!base::ReadFileToStringWithMaxSize(
          folder.Append(errors::kManifestFilename), &text, kMaxManifestSize)) {
    *error = errors::kManifestUnreadable;
    return std::nullopt;
  }
  base::JSONReader::Result result =
      base::JSONReader::ReadAndReturnValueWithError(text);
  if (!result.has_value()) {
    *error = std::string(errors::kManifestParseError) + result.error().message;
    return std::nullopt;
  }
  base::Value::Dict* dict = result->GetIfDict();
  if (!dict) {
    *error = errors::kManifestNotDictionary;
    return std::nullopt;
  }
  // Moved out because `result` ends with this function, which spares a deep copy.
  return std::move(*dict);
}

scoped_refptr<Extension> LoadExtension(const base::FilePath& folder,
                                       ManifestLocation location,
                                       int flags,
                                       std::string* error) {
  std::optional<base::Value::Dict> manifest = LoadManifest(folder, error);
  if (!manifest) {
    return nullptr;
  }
  scoped_refptr<Extension> extension =
      Extension::Create(folder, location, std::move(*manifest), flags, error);
  // The files are checked after Create because their names are read from the extension it builds.
  if (!extension || !CheckNamedFiles(*extension, error)) {
    return nullptr;
  }
  return extension;
}

base::FilePath ResolveRelative(const base::FilePath& root,
                               std::string_view relative) {
  // A NUL is refused because stat, given c_str(), would stop at it and see a shorter path than the
  // one built here.
  if (relative.empty() || relative.front() == '/' ||
      relative.find('\0') != std::string_view::npos) {
    return base::FilePath();
  }
  base::FilePath path = root;
  bool any = false;
  for (std::string_view part : base::SplitStringPiece(
           relative, "/", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL)) {
    // Empty and "." parts add nothing: "a//./b" becomes a/b under the root.
    if (part.empty() || part == ".") {
      continue;
    }
    // Any ".." is refused, even one that would stay inside, as in "a/../b".
    if (part == "..") {
      return base::FilePath();
    }
    path = path.Append(part);
    any = true;
  }
  // A name such as "./" has no real part, and must not resolve to the root itself.
  return any ? path : base::FilePath();
}

base::FilePath ResolveInsideRoot(const base::FilePath& root,
                                 std::string_view relative) {
  base::FilePath path = ResolveRelative(root, relative);
  if (path.empty()) {
    return path;
  }
  // Both sides are made real before they are compared; with a root reached through a link, the
  // real file path would not lie under the root as given.
  base::FilePath real_root = base::MakeAbsoluteFilePath(root);
  base::FilePath real_path = base::MakeAbsoluteFilePath(path);
  struct stat info;
  if (real_root.empty() || real_path.empty() ||
      !real_root.IsParent(real_path) ||
      stat(real_path.value().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return base::FilePath();
  }
  // The real path is returned, not the one built from the name, because it is the one the checks
  // were made on.
  return real_path;
}

}  // namespace extensions::file_util
