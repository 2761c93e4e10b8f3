#include "platform/ui/base/resource/resource_bundle.h"

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"

namespace ui {
namespace {
ResourceBundle* g_shared_instance = nullptr;
}  // namespace

std::string ResourceBundle::InitSharedInstanceWithLocale(
    const std::string& locale,
    Delegate* /*delegate*/,
    LoadResources /*load_resources*/) {
  CleanupSharedInstance();
  g_shared_instance = new ResourceBundle;
  g_shared_instance->locale_ = locale.empty() ? "en-US" : locale;
  return g_shared_instance->locale_;
}

bool ResourceBundle::HasSharedInstance() {
  return g_shared_instance != nullptr;
}

ResourceBundle& ResourceBundle::GetSharedInstance() {
  CHECK(g_shared_instance);
  return *g_shared_instance;
}

void ResourceBundle::CleanupSharedInstance() {
  delete g_shared_instance;
  g_shared_instance = nullptr;
}

bool ResourceBundle::AddDataPackFromPath(const base::FilePath& path,
                                         ResourceScaleFactor /*scale*/) {
  std::string contents;
  if (!base::ReadFileToString(path, &contents)) {
    return false;
  }
  data_packs_.push_back(path);
  return true;
}

}  // namespace ui
