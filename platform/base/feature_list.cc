/*
 * Holds forced feature states in a map and publishes one list through an atomic pointer that
 * `IsEnabled` consults on each query. `InitializeFromCommandLine` fills the map and must finish
 * before `SetInstance`, because the map is read afterwards without a lock. `ClearInstance` hands
 * ownership back, so the caller must not free the list while another thread may still be reading
 * it.
 */
#include "platform/base/feature_list.h"

#include <atomic>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/strings/string_split.h"

namespace base {
namespace {
std::atomic<FeatureList*> g_instance{nullptr};
}  // namespace

FeatureList::FeatureList() = default;
FeatureList::~FeatureList() = default;

void FeatureList::InitializeFromCommandLine(
    const std::string& enable_features,
    const std::string& disable_features) {
  enable_features_ = enable_features;
  disable_features_ = disable_features;
  AddOverrides(enable_features, FEATURE_ENABLED_BY_DEFAULT);
  AddOverrides(disable_features, FEATURE_DISABLED_BY_DEFAULT);
}

void FeatureList::AddOverrides(std::string_view names, FeatureState state) {
  for (std::string_view name :
       SplitStringPiece(names, ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    // `emplace` keeps an existing entry: "A" in both lists is stored as enabled first, and the
    // disable pass leaves it.
    overrides_.emplace(std::string(name), state);
  }
}

// static
void FeatureList::SetInstance(std::unique_ptr<FeatureList> instance) {
  CHECK(instance);
  FeatureList* expected = nullptr;
  CHECK(g_instance.compare_exchange_strong(expected, instance.get()))
      << "a feature list is already installed";
  // Ownership passes to the global only once the exchange has succeeded.
  instance.release();
}

// static
FeatureList* FeatureList::GetInstance() {
  return g_instance;
}

// static
std::unique_ptr<FeatureList> FeatureList::ClearInstance() {
  return std::unique_ptr<FeatureList>(g_instance.exchange(nullptr));
}

// static
bool FeatureList::IsEnabled(const Feature& feature) {
  FeatureState state = feature.default_state;
  if (FeatureList* list = g_instance) {
    auto it = list->overrides_.find(std::string_view(feature.name));
    if (it != list->overrides_.end()) {
      state = it->second;
    }
  }
  return state == FEATURE_ENABLED_BY_DEFAULT;
}

}  // namespace base
