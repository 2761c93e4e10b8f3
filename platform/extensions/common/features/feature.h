#ifndef PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_H_
#define PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions/common/context_type.h"

namespace extensions {

class PermissionsData;

// Release channels, newest first; a feature of channel C is open while the
// current channel is C or newer.
enum class Channel {
  kUnknown = 0,
  kCanary = 1,
  kDev = 2,
  kBeta = 3,
  kStable = 4
};
Channel GetCurrentChannel();
void SetCurrentChannel(Channel channel);

// What a feature is asked about: the extension (or none) and the kind of
// context asking.
struct FeatureSubject {
  // Empty for a page of no extension.
  std::string extension_id;
  int manifest_version = 0;
  bool is_component = false;
  // Null for a page of no extension.
  const PermissionsData* permissions = nullptr;
};

// One API, manifest key or permission, with the rules for where it is
// open.
class Feature {
 public:
  enum class Location { kAny = 0, kComponent = 3 };

  explicit Feature(std::string_view name);
  Feature(const Feature&) = delete;
  Feature& operator=(const Feature&) = delete;
  ~Feature();

  const std::string& name() const { return name_; }

  // The contexts it is open to; none means every context (for manifest
  // and permission features, which no context asks about).
  void set_contexts(std::vector<ContextType> contexts) {
    contexts_ = std::move(contexts);
  }
  const std::vector<ContextType>& contexts() const { return contexts_; }
  // Other features it needs ("permission:tabs" needs the extension to hold
  // the permission).
  void set_dependencies(std::vector<std::string> dependencies) {
    dependencies_ = std::move(dependencies);
  }
  const std::vector<std::string>& dependencies() const { return dependencies_; }
  void set_channel(std::optional<Channel> channel) { channel_ = channel; }
  std::optional<Channel> channel() const { return channel_; }
  void set_location(Location location) { location_ = location; }
  Location location() const { return location_; }
  void set_min_manifest_version(int version) {
    min_manifest_version_ = version;
  }
  int min_manifest_version() const { return min_manifest_version_; }
  // Only the runtime's own code may use it, never a script.
  void set_internal(bool internal) { internal_ = internal; }
  bool internal() const { return internal_; }

  // Whether `subject` in a context of `context` may use it.
  bool IsAvailableToContext(const FeatureSubject& subject,
                            ContextType context) const;

 private:
  std::string name_;
  std::vector<ContextType> contexts_;
  std::vector<std::string> dependencies_;
  std::optional<Channel> channel_;
  Location location_ = Location::kAny;
  int min_manifest_version_ = 0;
  bool internal_ = false;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_H_
