#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace content {

// The engine's built-in PDF viewer: the plug-in path it is known by and the
// MIME type of the documents it shows.
inline constexpr char kInternalPdfPluginPath[] = "internal-pdf-plugin";
inline constexpr char kInternalPdfMimeType[] =
    "application/x-engine-pdf-viewer";
static_assert(std::string_view(kInternalPdfMimeType).size() == 31);

// One MIME type a plug-in handles.
struct WebPluginMimeType {
  std::string mime_type;
  std::vector<std::string> file_extensions;
  std::string description;
};

// A plug-in the engine offers to pages.
struct ContentPluginInfo {
  ContentPluginInfo();
  ContentPluginInfo(const ContentPluginInfo& other);
  ContentPluginInfo& operator=(const ContentPluginInfo& other);
  ~ContentPluginInfo();

  // Built into the engine, not loaded from a file.
  bool is_internal = false;
  base::FilePath path;
  std::string name;
  std::string description;
  std::vector<WebPluginMimeType> mime_types;
};

class ContentBrowserClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// The embedder's answers that every process consults early. The per-role
// clients are set on it by the start-up driver.
class ContentClient {
 public:
  // URL schemes with extra privileges, added to the engine's own lists.
  struct Schemes {
    Schemes();
    ~Schemes();

    std::vector<std::string> standard_schemes;
    // Pages of these schemes may be saved to disk.
    std::vector<std::string> savable_schemes;
    std::vector<std::string> secure_schemes;
    std::vector<std::string> service_worker_schemes;
    std::vector<std::string> cors_enabled_schemes;
    // Their resources load whatever a page's Content-Security-Policy says.
    std::vector<std::string> csp_bypassing_schemes;
  };

  ContentClient();
  virtual ~ContentClient();

  // Asked once per process during start-up; appends to `schemes`.
  virtual void AddAdditionalSchemes(Schemes* schemes);
  // Appends the plug-ins built into the engine to `plugins`.
  virtual void AddPlugins(std::vector<ContentPluginInfo>* plugins);
  // The localized text for `message_id`; empty by default.
  virtual std::u16string GetLocalizedString(int message_id);
  // Resource bytes by id; empty (or none) by default.
  virtual std::string_view GetDataResource(int resource_id,
                                           ui::ResourceScaleFactor scale);
  virtual std::optional<std::string> GetDataResourceBytes(int resource_id);
  virtual std::string GetDataResourceString(int resource_id);

  ContentBrowserClient* browser() { return browser_; }
  ContentGpuClient* gpu() { return gpu_; }
  ContentRendererClient* renderer() { return renderer_; }
  ContentUtilityClient* utility() { return utility_; }
#if defined(VIREO_TESTING)
  void set_renderer_for_testing(ContentRendererClient* renderer) {
    renderer_ = renderer;
  }
  void set_browser_for_testing(ContentBrowserClient* browser) {
    browser_ = browser;
  }
#endif

 private:
  friend class ContentClientInitializer;

  ContentBrowserClient* browser_ = nullptr;    // Owned by the main delegate.
  ContentGpuClient* gpu_ = nullptr;            // Owned by the main delegate.
  ContentRendererClient* renderer_ = nullptr;  // Owned by the main delegate.
  ContentUtilityClient* utility_ = nullptr;    // Owned by the main delegate.
};

// The process-wide content client; null before start-up sets it.
void SetContentClient(ContentClient* client);
ContentClient* GetContentClient();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_CLIENT_H_
