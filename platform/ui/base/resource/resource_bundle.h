#ifndef PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_
#define PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_

#include <string>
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

  const std::string& locale() const { return locale_; }
  const std::vector<base::FilePath>& data_packs() const { return data_packs_; }

 private:
  std::string locale_;
  std::vector<base::FilePath> data_packs_;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_RESOURCE_RESOURCE_BUNDLE_H_
