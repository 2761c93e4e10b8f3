/*
 * Keeps the named data sources of each browser context and answers requests for their paths with
 * bytes. CreateAndAdd stores a source in the context's registry, and Get finds it again by name,
 * which is the host of the URL. StartRequest strips the URL down to a path and hands it to
 * StartDataRequest, which tries the filters, the generated strings script, the mapped resources
 * and the default resource in that order. The result goes to the callback, with nullopt for
 * nothing found.
 */
#include "platform/content/public/browser/web_ui_data_source.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/json/json_writer.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace content {
namespace {

constexpr char kStringsJsPath[] = "strings.js";

class DataSourceRegistry;

// The registries of live contexts: a loader made for a page may outlive
// its context, and looks its sources up here.
std::map<const BrowserContext*, DataSourceRegistry*>& LiveRegistries() {
  static std::map<const BrowserContext*, DataSourceRegistry*> registries;
  return registries;
}

// The sources of one browser context, by name; context user data.
class DataSourceRegistry : public base::SupportsUserData::Data {
 public:
  explicit DataSourceRegistry(const BrowserContext* context)
      : context_(context) {
    // Entered here and erased in the destructor, so the map holds a context only while its
    // registry exists.
    LiveRegistries()[context_] = this;
  }
  ~DataSourceRegistry() override { LiveRegistries().erase(context_); }

  static DataSourceRegistry* Find(const BrowserContext* context) {
    auto found = LiveRegistries().find(context);
    return found == LiveRegistries().end() ? nullptr : found->second;
  }
  static DataSourceRegistry* GetOrCreate(BrowserContext* context) {
    // Only the address of this static serves as the user data key; its value is not used.
    static const int kKey = 0;
    if (DataSourceRegistry* registry = Find(context)) {
      return registry;
    }
    auto made = std::make_unique<DataSourceRegistry>(context);
    DataSourceRegistry* registry = made.get();
    // The context now owns the registry, which dies with it; the raw pointer was taken before the
    // move for that reason.
    context->SetUserData(&kKey, std::move(made));
    return registry;
  }

  // The transparent comparator lets Get search with a string_view without building a string.
  std::map<std::string, std::unique_ptr<WebUIDataSource>, std::less<>> sources;

 private:
  const BrowserContext* const context_;
};

std::optional<std::string> ResourceBytes(int id) {
  if (!ui::ResourceBundle::HasSharedInstance()) {
    return std::nullopt;
  }
  return ui::ResourceBundle::GetSharedInstance().LoadDataResourceBytes(id);
}

}  // namespace

WebUIDataSource::WebUIDataSource(std::string source_name)
    : source_name_(std::move(source_name)) {}

WebUIDataSource::~WebUIDataSource() = default;

// static
WebUIDataSource* WebUIDataSource::CreateAndAdd(BrowserContext* browser_context,
                                               const std::string& source_name) {
  DataSourceRegistry* registry =
      DataSourceRegistry::GetOrCreate(browser_context);
  // A reference into the map, empty for a new name. For a name already in use the reset destroys
  // the old source, so pointers to it from an earlier CreateAndAdd or Get must no longer be used.
  std::unique_ptr<WebUIDataSource>& slot = registry->sources[source_name];
  slot.reset(new WebUIDataSource(source_name));
  return slot.get();
}

// static
WebUIDataSource* WebUIDataSource::Get(const BrowserContext* browser_context,
                                      std::string_view source_name) {
  // The context pointer is only compared as a map key and not followed, so asking about one that
  // has been destroyed yields null.
  DataSourceRegistry* registry = DataSourceRegistry::Find(browser_context);
  if (!registry) {
    return nullptr;
  }
  auto found = registry->sources.find(source_name);
  return found == registry->sources.end() ? nullptr : found->second.get();
}

// static
void WebUIDataSource::StartRequest(BrowserContext* browser_context,
                                   const GURL& url,
                                   GotDataCallback callback) {
  WebUIDataSource* source =
      url.is_valid() ? Get(browser_context, url.host()) : nullptr;
  if (!source) {
    std::move(callback).Run(std::nullopt);
    return;
  }
  std::string path = url.path();
  // Paths are registered without a leading slash: "/app.js" with the query "v=2" becomes
  // "app.js?v=2".
  while (!path.empty() && path.front() == '/') {
    path.erase(0, 1);
  }
  if (url.has_query()) {
    path += "?" + url.query();
  }
  source->StartDataRequest(path, std::move(callback));
}

// static
std::string WebUIDataSource::GetMimeType(std::string_view path) {
  // Lowered so that "LOGO.PNG" matches as well. The path must come without its query: "app.js?v=2"
  // matches no ending and would be taken for text/html.
  const std::string lower = base::ToLowerASCII(path);
  struct Ending {
    const char* ending;
    const char* type;
  };
  static constexpr Ending kEndings[] = {
      {".js", "application/javascript"},
      {".mjs", "application/javascript"},
      {".json", "application/json"},
      {".css", "text/css"},
      {".html", "text/html"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".gif", "image/gif"},
      {".woff2", "application/font-woff2"},
  };
  for (const Ending& ending : kEndings) {
    if (lower.ends_with(ending.ending)) {
      return ending.type;
    }
  }
  return "text/html";
}

void WebUIDataSource::AddString(std::string_view name, std::string_view value) {
  strings_.Set(name, std::string(value));
}

void WebUIDataSource::AddResourcePath(std::string_view path, int resource_id) {
  resource_paths_[std::string(path)] = resource_id;
}

void WebUIDataSource::AddResourcePaths(const ResourcePath* paths,
                                       size_t count) {
  for (size_t i = 0; i < count; ++i) {
    AddResourcePath(paths[i].path, paths[i].id);
  }
}

void WebUIDataSource::SetRequestFilter(
    ShouldHandleRequestCallback should_handle,
    HandleRequestCallback handle) {
  should_handle_ = std::move(should_handle);
  handle_ = std::move(handle);
}

void WebUIDataSource::OverrideContentSecurityPolicy(CspDirective directive,
                                                    std::string_view policy) {
  // One policy is kept per directive, and a second call for the same directive replaces the first.
  policies_[static_cast<int>(directive)] = std::string(policy);
}

std::string WebUIDataSource::GetContentSecurityPolicy() const {
  std::string header;
  for (const auto& [directive, policy] : policies_) {
    if (!header.empty()) {
      // Only a space is put between policies, so each must bring its own closing semicolon for the
      // directives to stay apart.
      header += ' ';
    }
    header += policy;
  }
  return header;
}

void WebUIDataSource::StartDataRequest(const std::string& full_path,
                                       GotDataCallback callback) {
  // This handler takes precedence over everything below and sees the query; only a fragment is cut
  // off. Without a '#', find gives npos and substr keeps the whole string.
  if (query_handle_) {
    query_handle_.Run(full_path.substr(0, full_path.find('#')),
                      std::move(callback));
    return;
  }
  // From here on the query is ignored: "a/b.js?x=1" is looked up as "a/b.js".
  const std::string path = full_path.substr(0, full_path.find_first_of("?#"));
  // Asked before the built-in lookups, so a filter can take over "strings.js" or a mapped path.
  // Once it accepts, the callback belongs to the handler, which has to run it for the request to
  // finish.
  if (should_handle_ && should_handle_.Run(path)) {
    handle_.Run(path, std::move(callback));
    return;
  }
  if (use_strings_js_ && path == kStringsJsPath) {
    std::string json;
    base::JSONWriter::Write(base::Value(strings_.Clone()), &json);
    // The strings are sent as a script that assigns them to a global, built anew for each request,
    // so strings added since the last load are included.
    std::move(callback).Run("window.loadTimeData = " + json + ";\n");
    return;
  }
  auto found = resource_paths_.find(path);
  if (found != resource_paths_.end()) {
    std::move(callback).Run(ResourceBytes(found->second));
    return;
  }
  // A path that nothing matched still gets the default resource if one is set, so such a source
  // doesn't report unknown paths as missing.
  std::move(callback).Run(default_resource_ ? ResourceBytes(*default_resource_)
                                            : std::nullopt);
}

}  // namespace content
