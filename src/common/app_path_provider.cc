/*
 * Answers path keys by building a directory path, creating the directory if needed and handing it
 * back. Several keys are defined through others, and those go back through the path service rather
 * than calling the helpers directly, so an override of the user-data directory also moves the
 * logs, session data, engine state and default crash dumps.
 */
#include "src/common/app_path_provider.h"

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/win/shell.h"
#include "src/common/application_info.h"

namespace vireo {
namespace {

constexpr int kRecentFolderId = 8;

// Writes result only once the directory exists, so a failed call leaves the caller's path as it
// was. The disk access is why blocking is allowed here.
bool CreateAndAnswer(const base::FilePath& path, base::FilePath* result) {
  base::ScopedAllowBlocking allow_blocking;
  if (!base::DirectoryExists(path) && !base::CreateDirectory(path)) {
    return false;
  }
  *result = path;
  return true;
}

bool GetAppDataDir(base::FilePath* result) {
  base::FilePath roaming;
  if (!base::PathService::Get(base::DIR_ROAMING_APP_DATA, &roaming)) {
    return false;
  }
  return CreateAndAnswer(roaming.Append(base::FilePath::FromUTF8Unsafe(
                             GetApplicationNameForPaths())),
                         result);
}

bool GetUnder(int base_key, std::string_view name, base::FilePath* result) {
  base::FilePath base_path;
  if (!base::PathService::Get(base_key, &base_path)) {
    return false;
  }
  return CreateAndAnswer(base_path.Append(name), result);
}

bool GetRecentDocumentsDir(base::FilePath* result) {
  // SHGetFolderPathW writes a null-terminated path of at most MAX_PATH characters, which the
  // string constructor below relies on.
  WCHAR buffer[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, kRecentFolderId, nullptr, 0, buffer))) {
    return false;
  }
  return CreateAndAnswer(
      base::FilePath::FromUTF16Unsafe(std::u16string(buffer)), result);
}

}  // namespace

bool AppPathProvider(int key, base::FilePath* result) {
  switch (key) {
    // Both keys start from the same roaming directory, but an override of DIR_USER_DATA does not
    // affect kAppDataDir.
    case content::DIR_USER_DATA:
    case kAppDataDir:
      return GetAppDataDir(result);
    // Resolves in steps: session data, then user data, then roaming data. With the application
    // name "Foo" and no overrides this gives "Foo", then "Engine State", below roaming application
    // data.
    case kEngineStateDirKey:
      return GetUnder(kSessionDataDir, kEngineStateDirName, result);
    case kAppLogsDir:
      return GetUnder(content::DIR_USER_DATA, kLogsDirName, result);
    case kSessionDataDir:
      return base::PathService::Get(content::DIR_USER_DATA, result);
    case kRecentDocumentsDir:
      return GetRecentDocumentsDir(result);
    case kCrashDumpsDir:
      return GetUnder(content::DIR_USER_DATA, kCrashDumpsDirName, result);
    default:
      return false;
  }
}

}  // namespace vireo
