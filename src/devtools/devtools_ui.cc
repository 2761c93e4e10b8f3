#include "src/devtools/devtools_ui.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_util.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_ui_data_source.h"
#include "platform/network/url/gurl.h"
#include "src/devtools/devtools_front_end_page.h"
#include "src/devtools/devtools_names.h"

namespace vireo {
namespace {

namespace names = devtools_names;

constexpr char kSourceName[] = "devtools";
constexpr std::string_view kBundledPrefix = "bundled/";
static_assert(kBundledPrefix.size() == 8);

// The base bundled paths resolve against: dot segments never leave it.
constexpr char kBaseScheme[] = "https";
constexpr char kBaseSeparator[] = "://";
constexpr char kBaseHostAndPath[] = "devtools/bundled/";

struct BundledFile {
  const char* name;
  const char* bytes;
};
constexpr BundledFile kBundledFiles[] = {
    {names::kFrontEndHtmlFile, kDevToolsFrontEndHtml},
    {names::kFrontEndScriptFile, kDevToolsFrontEndScript},
};

}  // namespace

DevToolsUi::DevToolsUi(content::WebUI* web_ui)
    : content::WebUIController(web_ui) {
  content::WebUIDataSource* source = content::WebUIDataSource::CreateAndAdd(
      web_ui->GetWebContents()->GetBrowserContext(), kSourceName);
  source->SetRequestFilter(
      base::BindRepeating([](const std::string&) { return true; }),
      base::BindRepeating(
          [](const std::string& path,
             content::WebUIDataSource::GotDataCallback callback) {
            std::move(callback).Run(ServeFrontEndPath(path));
          }));
  source->SetMimeTypeGetter(base::BindRepeating(&GetDevToolsMimeType));
}

DevToolsUi::~DevToolsUi() = default;

// static
std::optional<std::string> DevToolsUi::BundledResourceName(
    std::string_view path) {
  if (path.size() < kBundledPrefix.size() ||
      !base::EqualsCaseInsensitiveASCII(path.substr(0, kBundledPrefix.size()),
                                        kBundledPrefix)) {
    return std::nullopt;
  }
  const GURL base(std::string(kBaseScheme) + kBaseSeparator + kBaseHostAndPath);
  const GURL resolved = base.Resolve(path.substr(kBundledPrefix.size()));
  std::string name = resolved.is_valid() ? resolved.path() : std::string();
  if (!name.empty() && name.front() == '/') {
    name.erase(0, 1);
  }
  return name;
}

// static
std::optional<std::string> DevToolsUi::ServeFrontEndPath(
    std::string_view path) {
  const std::optional<std::string> name = BundledResourceName(path);
  if (!name) {
    return std::string(kNotBundledText);
  }
  for (const BundledFile& file : kBundledFiles) {
    if (*name == file.name) {
      return std::string(file.bytes);
    }
  }
  return std::nullopt;
}

// static
std::string DevToolsUi::GetDevToolsMimeType(std::string_view path) {
  struct Ending {
    std::string_view ending;
    const char* type;
  };
  static constexpr char kHtml[] = "text/html";
  static constexpr char kScript[] = "application/javascript";
  static_assert(std::string_view(kScript).size() == 22);
  static constexpr Ending kEndings[] = {
      {".html", kHtml},
      {".css", "text/css"},
      {".js", kScript},
      {".mjs", kScript},
      {".png", "image/png"},
      {".map", "application/json"},
      {".ts", "application/x-typescript"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".manifest", "text/cache-manifest"},
  };
  static_assert(std::string_view("application/x-typescript").size() == 24);
  static_assert(std::string_view("text/cache-manifest").size() == 19);
  for (const Ending& ending : kEndings) {
    if (path.size() >= ending.ending.size() &&
        base::EqualsCaseInsensitiveASCII(
            path.substr(path.size() - ending.ending.size()), ending.ending)) {
      return ending.type;
    }
  }
  return kHtml;
}

}  // namespace vireo
