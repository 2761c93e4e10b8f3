#ifndef PLATFORM_EXTENSIONS_COMMON_FILE_UTIL_H_
#define PLATFORM_EXTENSIONS_COMMON_FILE_UTIL_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/values.h"
#include "platform/extensions/common/extension.h"

namespace extensions::file_util {

// Reads `folder`/manifest.json and makes the extension it describes,
// checking that every file the manifest names exists inside the folder.
// Null with `*error` set otherwise. Blocking: the extension file runner.
scoped_refptr<Extension> LoadExtension(const base::FilePath& folder,
                                       ManifestLocation location,
                                       int flags,
                                       std::string* error);

// The manifest dictionary of `folder`, or nullopt with `*error` set.
std::optional<base::Value::Dict> LoadManifest(const base::FilePath& folder,
                                              std::string* error);

// `relative` (as a manifest or URL names it, "/"-separated) under `root`,
// or an empty path when it is absolute, empty, or climbs above `root`.
// Lexical only: links are the caller's to check.
base::FilePath ResolveRelative(const base::FilePath& root,
                               std::string_view relative);

// The file `relative` names under `root` when it is a regular file whose
// real path (links followed) lies inside `root`'s real path; else an
// empty path.
base::FilePath ResolveInsideRoot(const base::FilePath& root,
                                 std::string_view relative);

}  // namespace extensions::file_util

#endif  // PLATFORM_EXTENSIONS_COMMON_FILE_UTIL_H_
