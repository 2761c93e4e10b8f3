/*
 * Carries zoom levels between a partition's zoom map and two dictionary preferences, both keyed by
 * partition. Setup applies the default level, loads the hosts' levels and subscribes to changes
 * last; after that, each change of a host's level rewrites the per-host preference. A host at the
 * default level keeps no entry.
 */
#include "src/browser/zoom_level_delegate.h"

#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/hash/fnv1a_hash.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "src/browser/browser_context_names.h"

namespace vireo {

// static
void ZoomLevelDelegate::RegisterPrefs(PrefRegistrySimple* registry) {
  registry->RegisterDictionaryPref(browser_context_names::kPerHostZoomLevels);
  registry->RegisterDictionaryPref(browser_context_names::kDefaultZoomLevel);
}

// static
std::string ZoomLevelDelegate::PartitionKey(
    const base::FilePath& partition_path) {
  // A 32-bit hash gives at most ten digits. Changing the conversion or the hash would leave levels
  // already saved under keys that are no longer looked up.
  return std::to_string(
      base::Fnv1aHash32OfUtf16(base::UTF8ToUTF16(partition_path.value())));
}

ZoomLevelDelegate::ZoomLevelDelegate(PrefService* prefs,
                                     const base::FilePath& partition_path)
    : prefs_(prefs), partition_key_(PartitionKey(partition_path)) {}

ZoomLevelDelegate::~ZoomLevelDelegate() = default;

void ZoomLevelDelegate::InitHostZoomMap(content::HostZoomMap* host_zoom_map) {
  host_zoom_map_ = host_zoom_map;
  const std::optional<double> default_level =
      prefs_->GetDict(browser_context_names::kDefaultZoomLevel)
          .FindDouble(partition_key_);
  // Set before the hosts' levels are loaded, because the load compares each one with it. Level 0.0
  // is 100 percent.
  host_zoom_map_->SetDefaultZoomLevel(default_level.value_or(0.0));
  if (const base::Value::Dict* levels =
          prefs_->GetDict(browser_context_names::kPerHostZoomLevels)
              .FindDict(partition_key_)) {
    // Loads from a copy, since the load may replace the preference that `levels` points into.
    LoadPerHostLevels(levels->Clone());
  }
  // Subscribed after the load, so that levels set there aren't written back as changes.
  zoom_subscription_ =
      host_zoom_map_->AddZoomLevelChangedCallback(base::BindRepeating(
          &ZoomLevelDelegate::HandleZoomLevelChanged, base::Unretained(this)));
}

void ZoomLevelDelegate::LoadPerHostLevels(const base::Value::Dict& levels) {
  std::vector<std::string> dropped;
  for (const auto [host, value] : levels) {
    // An integer counts too: a stored 1 reads as 1.0.
    const std::optional<double> level = value.is_double() || value.is_int()
                                            ? value.GetIfDouble()
                                            : std::nullopt;
    if (!host.empty() && level &&
        !blink::ZoomValuesEqual(*level,
                                host_zoom_map_->GetDefaultZoomLevel())) {
      host_zoom_map_->SetZoomLevelForHost(host, *level);
    } else {
      // Gathered for a single write after the loop. With a default of 0, a stored 0 is dropped and
      // 1.5 is kept.
      dropped.push_back(host);
    }
  }
  if (dropped.empty()) {
    return;
  }
  base::Value::Dict all =
      prefs_->GetDict(browser_context_names::kPerHostZoomLevels).Clone();
  if (base::Value::Dict* mine = all.FindDict(partition_key_)) {
    for (const std::string& host : dropped) {
      mine->Remove(host);
    }
  }
  prefs_->SetDict(browser_context_names::kPerHostZoomLevels, std::move(all));
}

void ZoomLevelDelegate::HandleZoomLevelChanged(
    const content::HostZoomMap::ZoomLevelChange& change) {
  // Temporary and per scheme levels are this run's only.
  if (change.mode != content::HostZoomMap::ZOOM_CHANGED_FOR_HOST ||
      change.host.empty()) {
    return;
  }
  // The whole dictionary is copied, edited and set back, which keeps the entries of other
  // partitions.
  base::Value::Dict all =
      prefs_->GetDict(browser_context_names::kPerHostZoomLevels).Clone();
  base::Value::Dict* mine = all.FindDict(partition_key_);
  if (!mine) {
    mine = all.Set(partition_key_, base::Value::Dict())->GetIfDict();
  }
  if (blink::ZoomValuesEqual(change.zoom_level,
                             host_zoom_map_->GetDefaultZoomLevel())) {
    // Going from 1.5 back to a default of 0 removes the host's entry.
    mine->Remove(change.host);
  } else {
    mine->Set(change.host, change.zoom_level);
  }
  prefs_->SetDict(browser_context_names::kPerHostZoomLevels, std::move(all));
}

}  // namespace vireo
