#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_DATA_SOURCE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_DATA_SOURCE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/values.h"
#include "platform/network/url/gurl.h"

namespace content {

class BrowserContext;

// The engine's content-security-policy directives a built-in page's source
// may set, by their number in the engine's list.
enum class CspDirective : int {
  kScriptSrc = 20,
  kTrustedTypes = 27,
};

// The documents of one built-in page host, served to that host's own
// documents: a strings script, paths named to resources of the shared
// resource bundle, a default resource for every other path, and a request
// filter that answers the paths it accepts itself. One per name and
// browser context, kept by the context's registry. UI thread.
class WebUIDataSource {
 public:
  // The bytes of one request; none when the source has nothing for it.
  using GotDataCallback =
      base::OnceCallback<void(std::optional<std::string> bytes)>;
  using ShouldHandleRequestCallback =
      base::RepeatingCallback<bool(const std::string& path)>;
  using HandleRequestCallback =
      base::RepeatingCallback<void(const std::string& path,
                                   GotDataCallback callback)>;
  using MimeTypeCallback =
      base::RepeatingCallback<std::string(std::string_view path)>;

  struct ResourcePath {
    const char* path;
    int id;
  };

  // The source `source_name` of `browser_context`, made or replaced: the
  // registry keeps it while the context lives.
  static WebUIDataSource* CreateAndAdd(BrowserContext* browser_context,
                                       const std::string& source_name);
  // The source `source_name` of `browser_context`; null without one, or
  // once the context is gone.
  static WebUIDataSource* Get(const BrowserContext* browser_context,
                              std::string_view source_name);
  // Answers the request for `url` from the source of `browser_context`
  // named by the URL's host: `callback` gets none without one.
  static void StartRequest(BrowserContext* browser_context,
                           const GURL& url,
                           GotDataCallback callback);
  // The MIME type of `path` by its ending, in any case; "text/html" for
  // others.
  static std::string GetMimeType(std::string_view path);

  WebUIDataSource(const WebUIDataSource&) = delete;
  WebUIDataSource& operator=(const WebUIDataSource&) = delete;
  ~WebUIDataSource();

  const std::string& source_name() const { return source_name_; }

  // Serves the page's strings as a script at "strings.js".
  void UseStringsJs() { use_strings_js_ = true; }
  void AddString(std::string_view name, std::string_view value);
  void AddResourcePath(std::string_view path, int resource_id);
  void AddResourcePaths(const ResourcePath* paths, size_t count);
  void SetDefaultResource(int resource_id) { default_resource_ = resource_id; }
  // Requests `should_handle` accepts go to `handle`, before the resources.
  void SetRequestFilter(ShouldHandleRequestCallback should_handle,
                        HandleRequestCallback handle);
  // Takes every request, before all else, with its path and its query
  // ("colors.css?sets=ui"): for a source answering by the query.
  void SetQueryRequestHandler(HandleRequestCallback handle) {
    query_handle_ = std::move(handle);
  }
  // The source's own MIME types in place of `GetMimeType`'s.
  void SetMimeTypeGetter(MimeTypeCallback getter) {
    mime_type_getter_ = std::move(getter);
  }
  // The MIME type this source serves `path` with.
  std::string GetMimeTypeOf(std::string_view path) const {
    return mime_type_getter_ ? mime_type_getter_.Run(path) : GetMimeType(path);
  }
  void OverrideContentSecurityPolicy(CspDirective directive,
                                     std::string_view policy);
  // The page's content-security-policy header: the directives set, in the
  // engine's order, space-separated.
  std::string GetContentSecurityPolicy() const;

  // The answer for `path` (no leading "/"; a query only the query
  // handler reads): the query handler's, the filter's, the
  // strings script, a named resource or the default one.
  void StartDataRequest(const std::string& path, GotDataCallback callback);

  bool use_strings_js() const { return use_strings_js_; }
  std::optional<int> default_resource() const { return default_resource_; }
  const std::map<std::string, int, std::less<>>& resource_paths() const {
    return resource_paths_;
  }

 private:
  explicit WebUIDataSource(std::string source_name);

  const std::string source_name_;
  bool use_strings_js_ = false;
  base::Value::Dict strings_;
  std::map<std::string, int, std::less<>> resource_paths_;
  std::optional<int> default_resource_;
  ShouldHandleRequestCallback should_handle_;
  HandleRequestCallback handle_;
  HandleRequestCallback query_handle_;
  MimeTypeCallback mime_type_getter_;
  std::map<int, std::string> policies_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_DATA_SOURCE_H_
