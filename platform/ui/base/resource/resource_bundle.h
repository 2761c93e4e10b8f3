#ifndef PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_
#define PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"

namespace ui {

enum ResourceScaleFactor {
  kScaleFactorNone = 0,
  k100Percent = 1,
  k200Percent = 2
};

// The process's localized strings and resource packs. This build ships no
// engine resources: the bundle keeps the locale it was set up for and the
// packs added to it, each loaded only when its file can be read.
class ResourceBundle {
 public:
  enum class LoadResources { kLoad, kDoNotLoad };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The product's own text of `message_id`, asked before the packs; false
    // when the product has none.
    virtual bool GetLocalizedString(int /*message_id*/,
                                    std::u16string* /*value*/) {
      return false;
    }
  };

  // Sets up the shared bundle (replacing an earlier one) and returns the
  // locale it loaded: `locale`, or "en-US" when `locale` is empty.
  static std::string InitSharedInstanceWithLocale(const std::string& locale,
                                                  Delegate* delegate,
                                                  LoadResources load_resources);
  static bool HasSharedInstance();
  static ResourceBundle& GetSharedInstance();
  static void CleanupSharedInstance();

  // False when the file cannot be read; the pack is then not added.
  bool AddDataPackFromPath(const base::FilePath& path,
                           ResourceScaleFactor scale);

  // A resource the product compiles in, serving every scale.
  void AddBuiltInDataResource(int resource_id, std::string bytes);

  const std::string& locale() const { return locale_; }
  const std::vector<base::FilePath>& data_packs() const { return data_packs_; }

  // The localized string for `message_id`; empty when the bundle has none.
  std::u16string GetLocalizedString(int message_id) const;
  // The bytes of `resource_id` for `scale` (a resource without a scaled
  // form serves every scale); an empty view when there is none. The view
  // stays valid while the bundle lives.
  std::string_view GetRawDataResourceForScale(int resource_id,
                                              ResourceScaleFactor scale) const;
  // A copy of the bytes of `resource_id`, or none.
  std::optional<std::string> LoadDataResourceBytes(int resource_id) const;
  // The bytes of `resource_id` as a string; empty when there is none.
  std::string LoadDataResourceString(int resource_id) const;

#if defined(VIREO_TESTING)
  void SetLocalizedStringForTesting(int message_id, std::u16string text);
  // With `kScaleFactorNone` the bytes serve every scale.
  void SetDataResourceForTesting(int resource_id,
                                 ResourceScaleFactor scale,
                                 std::string bytes);
#endif

 private:
  std::string locale_;
  Delegate* delegate_ = nullptr;  // Outlives the bundle; may be null.
  std::vector<base::FilePath> data_packs_;
  // Nothing is read from the packs on this build: the product's built-in
  // resources and tests fill these.
  std::map<int, std::u16string> strings_;
  std::map<std::pair<int, ResourceScaleFactor>, std::string> resources_;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_
