#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_

#include <map>
#include <string>

namespace content {

class BrowserContext;

// The zoom levels of one browser context's pages: a default and one per
// host. Lives on the UI thread.
class HostZoomMap {
 public:
  HostZoomMap() = default;
  HostZoomMap(const HostZoomMap&) = delete;
  HostZoomMap& operator=(const HostZoomMap&) = delete;

  static HostZoomMap* GetDefaultForBrowserContext(BrowserContext* context);

  double GetDefaultZoomLevel() const { return default_level_; }
  void SetDefaultZoomLevel(double level) { default_level_ = level; }
  // The default for a host without a level of its own.
  double GetZoomLevelForHost(const std::string& host) const;
  void SetZoomLevelForHost(const std::string& host, double level);

 private:
  double default_level_ = 0.0;
  std::map<std::string, double> host_levels_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_
