/*
 * Keeps one process-wide bundle of texts and resource bytes behind a raw pointer that static
 * methods create, replace and delete. A text is looked for in the bundle's own map, then with the
 * delegate, then among the built-in English texts. Bytes are looked up by resource id and scale.
 * Nothing here takes a lock, so set-up and clean-up must not overlap with lookups on other
 * threads.
 */
#include "platform/ui/base/resource/resource_bundle.h"

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"
#include "platform/ui/base/resource/built_in_strings.h"

namespace ui {
namespace {
ResourceBundle* g_shared_instance = nullptr;
}  // namespace

std::string ResourceBundle::InitSharedInstanceWithLocale(
    const std::string& locale,
    Delegate* delegate,
    LoadResources /*load_resources*/) {
  // The earlier bundle is deleted first, which ends references and views taken from it. Its packs
  // and built-in resources are not carried over and must be added again.
  CleanupSharedInstance();
  g_shared_instance = new ResourceBundle;
  g_shared_instance->delegate_ = delegate;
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
  // Reset so that HasSharedInstance turns false and a second clean-up deletes null, which does
  // nothing.
  g_shared_instance = nullptr;
}

bool ResourceBundle::AddDataPackFromPath(const base::FilePath& path,
                                         ResourceScaleFactor /*scale*/) {
  std::string contents;
  // The read only proves that the file is readable: the contents are dropped and the path alone is
  // kept.
  if (!base::ReadFileToString(path, &contents)) {
    return false;
  }
  data_packs_.push_back(path);
  return true;
}

std::u16string ResourceBundle::GetLocalizedString(int message_id) const {
  auto it = strings_.find(message_id);
  if (it != strings_.end()) {
    return it->second;
  }
  std::u16string text;
  if (delegate_ && delegate_->GetLocalizedString(message_id, &text)) {
    return text;
  }
  // No packs are read on this build: the engine's own texts are built in.
  GetBuiltInString(message_id, &text);
  return text;
}

std::string_view ResourceBundle::GetRawDataResourceForScale(
    int resource_id,
    ResourceScaleFactor scale) const {
  auto it = resources_.find({resource_id, scale});
  // A resource stored without a scale answers a k200Percent request, but one stored only for
  // k100Percent does not: the view is then empty.
  if (it == resources_.end()) {
    it = resources_.find({resource_id, kScaleFactorNone});
  }
  // The view points into the map's own string; std::map keeps its nodes in place, so adding other
  // resources does not disturb it.
  return it == resources_.end() ? std::string_view() : it->second;
}

std::optional<std::string> ResourceBundle::LoadDataResourceBytes(
    int resource_id) const {
  // Only the unscaled entry is asked for, so a resource stored just for one scale counts as absent
  // here.
  auto it = resources_.find({resource_id, kScaleFactorNone});
  if (it == resources_.end()) {
    return std::nullopt;
  }
  return it->second;
}

void ResourceBundle::AddBuiltInDataResource(int resource_id,
                                            std::string bytes) {
  // Adding the same id again replaces its bytes.
  resources_[{resource_id, kScaleFactorNone}] = std::move(bytes);
}

std::string ResourceBundle::LoadDataResourceString(int resource_id) const {
  return LoadDataResourceBytes(resource_id).value_or(std::string());
}

#if defined(VIREO_TESTING)
void ResourceBundle::SetLocalizedStringForTesting(int message_id,
                                                  std::u16string text) {
  strings_[message_id] = std::move(text);
}

void ResourceBundle::SetDataResourceForTesting(int resource_id,
                                               ResourceScaleFactor scale,
                                               std::string bytes) {
  resources_[{resource_id, scale}] = std::move(bytes);
}
#endif

}  // namespace ui
