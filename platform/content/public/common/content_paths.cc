/*
 * Answers path keys by deriving them from a few base directories. Two providers, one per key
 * range, are handed to the path service by the register functions, and a lookup works only after
 * its provider is registered. A provider returns false when it has no answer or when the base path
 * it needs is missing.
 */
#include "platform/content/public/common/content_paths.h"

#include "platform/base/base_paths.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"

namespace content {
namespace {

// A user folder under the home directory; the XDG user-dirs file is not
// read, so that the answer never depends on a desktop session.
bool GetHomeFolder(const char* name, base::FilePath* result) {
  // Looked up into a local first, so `result` stays unchanged when there is no home directory.
  base::FilePath home;
  if (!base::PathService::Get(base::DIR_HOME, &home)) {
    return false;
  }
  *result = home.Append(name);
  return true;
}

bool EnginePathProvider(int key, base::FilePath* result) {
  switch (key) {
    case DIR_LOGS:
      // Goes back through the path service, as this switch has no case for `DIR_USER_DATA`;
      // without a provider that answers it, this fails too.
      return base::PathService::Get(DIR_USER_DATA, result);
    case DIR_RESOURCES: {
      base::FilePath assets;
      if (!base::PathService::Get(base::DIR_ASSETS, &assets)) {
        return false;
      }
      *result = assets.Append("resources");
      return true;
    }
    case DIR_USER_DOCUMENTS:
      return GetHomeFolder("Documents", result);
    case DIR_USER_MUSIC:
      return GetHomeFolder("Music", result);
    case DIR_USER_PICTURES:
      return GetHomeFolder("Pictures", result);
    case DIR_USER_VIDEOS:
      return GetHomeFolder("Videos", result);
    case DIR_DEFAULT_DOWNLOADS:
      return GetHomeFolder("Downloads", result);
    default:
      return false;
  }
}

bool ContentPathProvider(int key, base::FilePath* result) {
  if (key == CHILD_PROCESS_EXE) {
    return base::PathService::Get(base::FILE_EXE, result);
  }
  return false;
}

}  // namespace

void RegisterEnginePathProvider() {
  base::PathService::RegisterProvider(EnginePathProvider, ENGINE_PATH_START,
                                      ENGINE_PATH_END);
}

void RegisterPathProvider() {
  base::PathService::RegisterProvider(ContentPathProvider, CONTENT_PATH_START,
                                      CONTENT_PATH_END);
}

}  // namespace content
