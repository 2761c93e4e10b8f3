/*
 * Keeps the registered plugins in one list and answers lookups from a second, loaded copy of it.
 * Registering or refreshing only marks that copy stale; `GetPlugins` replaces it through a
 * thread-pool round trip and then runs the callback. `GetPluginInfoArray` is synchronous and
 * starts no load, so it finds nothing until a first `GetPlugins` has been answered, and a newly
 * registered plugin only after a later load.
 */
#include "platform/content/public/browser/plugin_service.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/thread_pool.h"
#include "platform/network/url/gurl.h"

namespace content {

namespace {

// Whether a plugin's `pattern` serves `mime_type`.
bool MimeMatches(std::string_view pattern,
                 std::string_view mime_type,
                 bool allow_wildcard) {
  if (base::EqualsCaseInsensitiveASCII(pattern, mime_type)) {
    return true;
  }
  if (!allow_wildcard) {
    return false;
  }
  if (pattern == "*") {
    return true;
  }
  if (pattern.ends_with("/*")) {
    std::string_view prefix = pattern.substr(0, pattern.size() - 1);
    return mime_type.size() > prefix.size() &&
           base::EqualsCaseInsensitiveASCII(mime_type.substr(0, prefix.size()),
                                            prefix);
  }
  return false;
}

std::string ExtensionOf(const GURL& url) {
  std::string path = url.path();
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "/v1.2/file" has no extension, while
  // "/v1.2/file.tar.GZ" gives "gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string();
  }
  return base::ToLowerASCII(path.substr(dot + 1));
}

}  // namespace

WebPluginInfo::WebPluginInfo() = default;
WebPluginInfo::WebPluginInfo(const WebPluginInfo&) = default;
WebPluginInfo& WebPluginInfo::operator=(const WebPluginInfo&) = default;
WebPluginInfo::~WebPluginInfo() = default;

// static
PluginService* PluginService::GetInstance() {
  static base::NoDestructor<PluginService> service;
  return service.get();
}

PluginService::PluginService() = default;
PluginService::~PluginService() = default;

void PluginService::RefreshPlugins() {
  // `plugins_` stays as it is, so lookups go on using the old list until a load replaces it.
  loaded_ = false;
}

void PluginService::RegisterInternalPlugin(const WebPluginInfo& info,
                                           bool add_at_beginning) {
  if (add_at_beginning) {
    // Each front insertion goes before earlier ones: adding A, then B this way lists B, A.
    internal_plugins_.insert(internal_plugins_.begin(), info);
  } else {
    internal_plugins_.push_back(info);
  }
  loaded_ = false;
}

void PluginService::GetPlugins(GetPluginsCallback callback) {
  if (loaded_) {
    // Still later, as a load would be.
    base::ThreadPool::PostTaskAndReply(
        FROM_HERE, base::DoNothing(),
        base::BindOnce(
            [](GetPluginsCallback callback) {
              // Reads the list when the reply runs, not when `GetPlugins` was called.
              std::move(callback).Run(GetInstance()->plugins_);
            },
            std::move(callback)));
    return;
  }
  // No plugin files are searched for: the list is the internal plugins,
  // made on the pool as a search would be.
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](std::vector<WebPluginInfo> internal) { return internal; },
          internal_plugins_),
      base::BindOnce(
          [](GetPluginsCallback callback, std::vector<WebPluginInfo> list) {
            // Back on the calling sequence: the pool task worked on its own bound copy, so the
            // members are touched only here, without a lock.
            PluginService* service = GetInstance();
            service->plugins_ = std::move(list);
            service->loaded_ = true;
            std::move(callback).Run(service->plugins_);
          },
          std::move(callback)));
}

bool PluginService::GetPluginInfoArray(
    const GURL& url,
    std::string_view mime_type,
    bool allow_wildcard,
    std::vector<WebPluginInfo>* plugins,
    std::vector<std::string>* actual_mime_types) {
  plugins->clear();
  actual_mime_types->clear();
  // The URL counts only when no type is given; with neither a type nor an extension, nothing
  // matches.
  const std::string extension = mime_type.empty() ? ExtensionOf(url) : "";
  for (const WebPluginInfo& plugin : plugins_) {
    for (const WebPluginMimeType& type : plugin.mime_types) {
      bool matched = false;
      std::string actual;
      if (!mime_type.empty()) {
        matched = MimeMatches(type.mime_type, mime_type, allow_wildcard);
        actual = type.mime_type;
      } else if (!extension.empty()) {
        for (const std::string& file_extension : type.file_extensions) {
          matched = matched ||
                    base::EqualsCaseInsensitiveASCII(file_extension, extension);
        }
        actual = type.mime_type;
      }
      if (matched) {
        plugins->push_back(plugin);
        actual_mime_types->push_back(std::move(actual));
        // The first matching type ends the search of this plugin, so it is listed once and both
        // output vectors stay index-aligned.
        break;
      }
    }
  }
  return !plugins->empty();
}

void PluginService::ResetForTesting() {
  internal_plugins_.clear();
  plugins_.clear();
  loaded_ = false;
}

}  // namespace content
