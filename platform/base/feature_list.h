#ifndef PLATFORM_BASE_FEATURE_LIST_H_
#define PLATFORM_BASE_FEATURE_LIST_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace base {

enum FeatureState {
  FEATURE_DISABLED_BY_DEFAULT,
  FEATURE_ENABLED_BY_DEFAULT,
};

// A named behaviour of the engine that the command line can force on or
// off. Defined once as a constant; its address never matters, its name does.
struct Feature {
  constexpr Feature(const char* feature_name, FeatureState state)
      : name(feature_name), default_state(state) {}

  const char* const name;
  const FeatureState default_state;
};

// The process-wide record of forced features, built once from an enable and
// a disable list and then read from any thread. Without an installed list
// every feature has its default state.
class FeatureList {
 public:
  FeatureList();
  FeatureList(const FeatureList&) = delete;
  FeatureList& operator=(const FeatureList&) = delete;
  ~FeatureList();

  // Each list is comma-separated feature names; white space around a name
  // and empty names are dropped. A feature named in both lists keeps the
  // state of the enable list, which is read first. Call before installing.
  void InitializeFromCommandLine(const std::string& enable_features,
                                 const std::string& disable_features);

  // Installs `instance` as the process's list; CHECKs that none is set.
  static void SetInstance(std::unique_ptr<FeatureList> instance);
  // The installed list, or null.
  static FeatureList* GetInstance();
  // Uninstalls the list and hands it over (null when none was set).
  static std::unique_ptr<FeatureList> ClearInstance();

  // The forced state of `feature`, else its default.
  static bool IsEnabled(const Feature& feature);

#if defined(VIREO_TESTING)
  // The two strings `InitializeFromCommandLine` was given, unchanged.
  const std::string& enable_features_for_testing() const {
    return enable_features_;
  }
  const std::string& disable_features_for_testing() const {
    return disable_features_;
  }
#endif

 private:
  void AddOverrides(std::string_view names, FeatureState state);

  std::string enable_features_;
  std::string disable_features_;
  // Feature name to its forced state.
  std::map<std::string, FeatureState, std::less<>> overrides_;
};

}  // namespace base

#endif  // PLATFORM_BASE_FEATURE_LIST_H_
