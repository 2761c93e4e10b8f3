#include "src/browser/file_access_permission_store.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/base/base_paths.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "platform/ui/base/resource/built_in_strings.h"
#include "src/browser/file_access_names.h"

namespace vireo {
namespace {

namespace names = file_access_names;

// The path service's key of each well-known directory, by its value.
constexpr int kWellKnownDirectoryKeys[] = {
    base::DIR_USER_DESKTOP,         content::DIR_USER_DOCUMENTS,
    content::DIR_DEFAULT_DOWNLOADS, content::DIR_USER_MUSIC,
    content::DIR_USER_PICTURES,     content::DIR_USER_VIDEOS,
};

// Times are kept as the decimal microseconds since the Windows epoch, as
// the engine writes them into values.
std::string TimeToValue(base::Time time) {
  return std::to_string(time.ToDeltaSinceWindowsEpoch().InMicroseconds());
}

std::optional<int64_t> TimeValueOf(const base::Value::Dict& record) {
  const std::string* text = record.FindString(names::kTimestampKey);
  int64_t us = 0;
  if (!text || !base::StringToInt64(*text, &us)) {
    return std::nullopt;
  }
  return us;
}

}  // namespace

FileAccessPermissionStore::FileAccessPermissionStore(const base::Clock* clock)
    : clock_(clock ? clock : base::DefaultClock::GetInstance()),
      id_limit_(names::kLastPickedDirectoryLimit) {}

FileAccessPermissionStore::~FileAccessPermissionStore() = default;

// static
std::string FileAccessPermissionStore::PickerIdKey(
    const std::string& picker_id) {
  if (picker_id.empty()) {
    return names::kDefaultPickerIdKey;
  }
  return std::string(names::kPickerIdPrefix) + names::kPickerIdSeparator +
         picker_id;
}

void FileAccessPermissionStore::SetLastPickedDirectory(
    const url::Origin& origin,
    const std::string& picker_id,
    const PathInfo& path_info) {
  if (origin.opaque()) {
    return;
  }
  base::Value::Dict record;
  record.Set(names::kPathKey, path_info.path.value());
  record.Set(names::kPathKindKey, static_cast<int>(path_info.kind));
  record.Set(names::kDisplayNameKey, path_info.display_name);
  record.Set(names::kTimestampKey, TimeToValue(clock_->Now()));
  const std::string key = PickerIdKey(picker_id);
  base::Value::Dict& directories = last_picked_directories_[origin.Serialize()];
  directories.Set(key, std::move(record));
  Trim(directories, key);
}

FileAccessPermissionStore::PathInfo
FileAccessPermissionStore::GetLastPickedDirectory(
    const url::Origin& origin,
    const std::string& picker_id) const {
  PathInfo info;
  if (origin.opaque()) {
    return info;
  }
  auto it = last_picked_directories_.find(origin.Serialize());
  if (it == last_picked_directories_.end()) {
    return info;
  }
  const base::Value::Dict* record = it->second.FindDict(PickerIdKey(picker_id));
  if (!record) {
    return info;
  }
  if (record->FindInt(names::kPathKindKey) ==
      static_cast<int>(PathKind::kExternal)) {
    info.kind = PathKind::kExternal;
  }
  if (const std::string* path = record->FindString(names::kPathKey)) {
    info.path = base::FilePath(*path);
  }
  if (const std::string* name = record->FindString(names::kDisplayNameKey)) {
    info.display_name = *name;
  }
  return info;
}

void FileAccessPermissionStore::Trim(base::Value::Dict& directories,
                                     const std::string& kept_key) const {
  while (directories.size() > id_limit_) {
    // The oldest record goes; one without a readable time counts as oldest.
    auto oldest = directories.end();
    std::optional<int64_t> oldest_time;
    for (auto it = directories.begin(); it != directories.end(); ++it) {
      if (it->first == kept_key) {
        continue;
      }
      std::optional<int64_t> time = it->second.is_dict()
                                        ? TimeValueOf(it->second.GetDict())
                                        : std::nullopt;
      if (oldest == directories.end() ||
          time.value_or(INT64_MIN) < oldest_time.value_or(INT64_MIN)) {
        oldest = it;
        oldest_time = time;
      }
    }
    if (oldest == directories.end()) {
      return;
    }
    directories.erase(oldest);
  }
}

// static
base::FilePath FileAccessPermissionStore::GetWellKnownDirectoryPath(
    int directory) {
  const int key =
      directory >= 0 &&
              directory < static_cast<int>(std::size(kWellKnownDirectoryKeys))
          ? kWellKnownDirectoryKeys[directory]
          : base::PATH_START;
  base::FilePath path;
  if (!base::PathService::Get(key, &path)) {
    return base::FilePath();
  }
  return path;
}

// static
std::u16string FileAccessPermissionStore::GetPickerTitle(
    const PickerOptions& options) {
  if (options.kind != PickerKind::kDirectory) {
    return std::u16string();
  }
  return l10n_util::GetStringUTF16(options.access == PickerAccess::kReadWrite
                                       ? ui::kIdsEditDirectoryTitle
                                       : ui::kIdsOpenDirectoryTitle);
}

}  // namespace vireo
