#ifndef SRC_BROWSER_ZOOM_LEVEL_DELEGATE_H_
#define SRC_BROWSER_ZOOM_LEVEL_DELEGATE_H_

#include <string>

#include "platform/base/callback_list.h"
#include "platform/base/files/file_path.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/host_zoom_map.h"

class PrefRegistrySimple;
class PrefService;

namespace vireo {

// Keeps the zoom levels of one persistent partition in its browser
// context's preferences: loads them into the partition's zoom map when the
// map is set up and writes every later change of a host's level back.
// Every partition shares the two preferences under its own key. UI thread.
class ZoomLevelDelegate : public content::ZoomLevelDelegate {
 public:
  static void RegisterPrefs(PrefRegistrySimple* registry);
  // The key of the partition at `partition_path`: the decimal text of a
  // hash that stays the same across runs and versions.
  static std::string PartitionKey(const base::FilePath& partition_path);

  // `prefs` must outlive the delegate.
  ZoomLevelDelegate(PrefService* prefs, const base::FilePath& partition_path);
  ZoomLevelDelegate(const ZoomLevelDelegate&) = delete;
  ZoomLevelDelegate& operator=(const ZoomLevelDelegate&) = delete;
  ~ZoomLevelDelegate() override;

  // content::ZoomLevelDelegate:
  void InitHostZoomMap(content::HostZoomMap* host_zoom_map) override;

 private:
  void LoadPerHostLevels(const base::Value::Dict& levels);
  void HandleZoomLevelChanged(
      const content::HostZoomMap::ZoomLevelChange& change);

  PrefService* const prefs_;
  content::HostZoomMap* host_zoom_map_ = nullptr;
  base::CallbackListSubscription zoom_subscription_;
  const std::string partition_key_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_ZOOM_LEVEL_DELEGATE_H_
