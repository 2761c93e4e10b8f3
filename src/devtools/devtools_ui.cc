/*
 * Answers requests to two hosts, one for the bundled page and script and one for the theme's
 * stylesheet, and passes the page's embedder messages to its front-end host. The constructor only
 * wires this up; the static functions do the work from their arguments and keep no state. A
 * front-end path is normalised by BundledResourceName and then looked up in kBundledFiles. A theme
 * path becomes a URL again in ServeThemePath, and BuildThemeColorsCss reads its query. In both, a
 * path outside the served area gets a fixed text, while nullopt means the path belongs here but
 * has no answer.
 */
#include "src/devtools/devtools_ui.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_ui_data_source.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/url_util.h"
#include "platform/ui/color/color_id_table.h"
#include "platform/ui/color/color_provider.h"
#include "platform/ui/native_theme/native_theme.h"
#include "src/devtools/devtools_front_end_host.h"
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
// The closing slash matters: without it, resolving "devtools_app.js" would replace "bundled"
// instead of following it, and no name in kBundledFiles would match.
constexpr char kBaseHostAndPath[] = "devtools/bundled/";

// Used as the data source's name, as the host in the rebuilt stylesheet URL and as the host the
// page may request from, so the three stay in step.
constexpr char kThemeSourceName[] = "theme";
constexpr char kThemeScheme[] = "devtools";
constexpr char kThemeSeparator[] = "://";
constexpr char kColorsCssPath[] = "colors.css";
// The stylesheet's query keys and the sets' separator.
constexpr char kRgbVariablesKey[] = "generate_rgb_vars";
constexpr char kHostSelectorKey[] = "shadow_host";
constexpr char kColorSetsKey[] = "sets";
constexpr char kColorSetSeparator[] = ",";
static_assert(std::string_view(kRgbVariablesKey).size() == 17);
static_assert(std::string_view(kHostSelectorKey).size() == 11);
static_assert(std::string_view(kColorSetsKey).size() == 4);
constexpr char kUiColorSet[] = "ui";
constexpr char kChromeColorSet[] = "chrome";
// The stylesheet's fixed pieces.
constexpr char kRuleOpen[] = "{";
constexpr char kRuleHeader[] = "/* the colours of the runtime theme */";
constexpr char kRuleClose[] = "}";
static_assert(std::string_view(kRuleHeader).size() == 38);
constexpr char kNoColorSets[] =
    "colors.css needs the colour sets to serve under its sets key (ui, chrome "
    "or both, separated by commas); none is served without.";
static_assert(std::string_view(kNoColorSets).size() == 127);
constexpr char kUnknownColorSets[] =
    "colors.css was asked for colour sets it does not have; names left: ";
static_assert(std::string_view(kUnknownColorSets).size() == 67);

// The path without an image scale suffix ("a@2x.png" is "a.png").
std::string StripScaleSuffix(std::string_view path) {
  const size_t at = path.rfind('@');
  if (at == std::string_view::npos) {
    return std::string(path);
  }
  const size_t dot = path.find('.', at);
  const std::string_view scale = path.substr(
      at + 1, (dot == std::string_view::npos ? path.size() : dot) - at - 1);
  const bool is_scale =
      scale.size() > 1 && scale.back() == 'x' &&
      scale.find_first_not_of("0123456789.") == scale.size() - 1;
  if (!is_scale) {
    return std::string(path);
  }
  return std::string(path.substr(0, at)) +
         std::string(dot == std::string_view::npos ? std::string_view()
                                                   : path.substr(dot));
}

// The query's values by key; a repeated key keeps its first value.
std::map<std::string, std::string> QueryValues(const GURL& url) {
  std::map<std::string, std::string> values;
  for (std::string_view pair :
       base::SplitStringPiece(url.query(), "&", base::KEEP_WHITESPACE,
                              base::SPLIT_WANT_NONEMPTY)) {
    const size_t equals = pair.find('=');
    // Decoding comes after the split, so an escaped "&" or "=" stays part of its key or value
    // instead of cutting the pair. A pair without "=" becomes a key with an empty value.
    std::string key = url::DecodeURLEscapeSequences(pair.substr(0, equals));
    std::string value =
        equals == std::string_view::npos
            ? std::string()
            : url::DecodeURLEscapeSequences(pair.substr(equals + 1));
    values.emplace(std::move(key), std::move(value));
  }
  return values;
}

// Appends one set's declarations when the set is asked for, consuming its
// first mention.
void AppendColorDeclarations(std::string_view set,
                             ui::ColorId begin,
                             ui::ColorId end,
                             bool rgb_variables,
                             const ui::ColorProvider& provider,
                             std::vector<std::string>& asked,
                             std::string& css) {
  auto it = std::find(asked.begin(), asked.end(), set);
  if (it == asked.end()) {
    return;
  }
  // What is left in the list after all sets had their turn is what the caller reports as unknown.
  // Since one mention goes per call, a name asked for twice leaves its second mention behind.
  asked.erase(it);
  // The end id is exclusive. Ids must run without gaps between begin and end, as each value in
  // between is looked up.
  for (ui::ColorId id = begin; id < end; ++id) {
    const std::string name = ui::ColorIdName(id);
    const SkColor color = provider.GetColor(id);
    css += name + ":" + ui::SkColorToCssText(color) + ";";
    if (rgb_variables) {
      css += name + "-rgb:" + ui::SkColorToRgbText(color) + ";";
    }
  }
}

// A name and the text served for it. Both point to constant arrays that live as long as the
// program, so nothing here is owned or freed.
struct BundledFile {
  const char* name;
  const char* bytes;
};
// The complete list of what the bundled prefix serves. A new file needs an entry here, its name
// written with "bundled/" in lower case, because the lookup compares exactly.
constexpr BundledFile kBundledFiles[] = {
    {names::kFrontEndHtmlFile, kDevToolsFrontEndHtml},
    {names::kFrontEndScriptFile, kDevToolsFrontEndScript},
};

}  // namespace

// Registers both data sources and the message callback for the page that web_ui shows. The
// callbacks for requests bind no pointer to this object, as the functions they call are static.
DevToolsUi::DevToolsUi(content::WebUI* web_ui)
    : content::WebUIController(web_ui) {
  content::WebUIDataSource* source = content::WebUIDataSource::CreateAndAdd(
      web_ui->GetWebContents()->GetBrowserContext(), kSourceName);
  // The filter accepts each path, so no request falls through to the source's own resources and
  // ServeFrontEndPath decides alone.
  source->SetRequestFilter(
      base::BindRepeating([](const std::string&) { return true; }),
      base::BindRepeating(
          [](const std::string& path,
             content::WebUIDataSource::GotDataCallback callback) {
            std::move(callback).Run(ServeFrontEndPath(path));
          }));
  source->SetMimeTypeGetter(base::BindRepeating(&GetDevToolsMimeType));

  // The front end's embedder binding: its page's messages, each one
  // dictionary, go to the host of the contents it shows in.
  web_ui->RegisterMessageCallback(
      names::kEmbedderBindingMessage,
      base::BindRepeating(
          [](content::WebUI* web_ui, const base::Value::List& args) {
            DevToolsFrontEndHost* host =
                DevToolsFrontEndHost::FromFrontEndContents(
                    web_ui->GetWebContents());
            // Contents without a front-end host are ignored, as is a message whose argument list
            // does not hold exactly one entry. The script's embed function sends its dictionary as
            // the single element of a list to fit this.
            if (host && args.size() == 1) {
              host->HandleEmbedderMessage(args[0]);
            }
          },
          web_ui));

  content::WebUIDataSource* theme = content::WebUIDataSource::CreateAndAdd(
      web_ui->GetWebContents()->GetBrowserContext(), kThemeSourceName);
  // The stylesheet depends on its query, so this source uses the handler whose path still carries
  // it.
  theme->SetQueryRequestHandler(base::BindRepeating(
      [](const std::string& path,
         content::WebUIDataSource::GotDataCallback callback) {
        // The theme the page's colour scheme follows.
        const ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForWeb();
        // The colour scheme is looked up for each request, so a stylesheet fetched after a switch
        // to dark gets the dark colours. Without a native theme the light ones are used.
        std::move(callback).Run(
            ServeThemePath(path, *ui::ColorProvider::GetForColorScheme(
                                     theme && theme->ShouldUseDarkColors())));
      }));
  theme->SetMimeTypeGetter(base::BindRepeating(&GetDevToolsMimeType));
  // The front end's own page styles itself from the theme's host.
  web_ui->AddRequestableHost(kThemeSourceName);
}

// static
std::optional<std::string> DevToolsUi::ServeThemePath(
    std::string_view path_and_query,
    const ui::ColorProvider& provider) {
  std::string base =
      std::string(kThemeScheme) + kThemeSeparator + kThemeSourceName;
  if (!base.ends_with('/')) {
    base += '/';
  }
  const GURL url(base + std::string(path_and_query));
  if (url.is_valid() &&
      StripScaleSuffix(url.path().substr(
          url.path().starts_with('/') ? 1 : 0)) == kColorsCssPath) {
    return BuildThemeColorsCss(url, provider);
  }
  // Another path is still answered, with a text; only a request for the stylesheet itself can end
  // in nullopt.
  return std::string(kNotThemeText);
}

// static
std::optional<std::string> DevToolsUi::BuildThemeColorsCss(
    const GURL& url,
    const ui::ColorProvider& provider) {
  const std::map<std::string, std::string> query = QueryValues(url);
  // Returns a pointer into the query map, valid while that map lives. Null means the key is
  // missing, which for the sets differs from a key with an empty value.
  const auto value = [&query](const char* key) -> const std::string* {
    auto it = query.find(key);
    return it == query.end() ? nullptr : &it->second;
  };
  const std::string* rgb = value(kRgbVariablesKey);
  const std::string* host = value(kHostSelectorKey);
  const std::string* sets = value(kColorSetsKey);
  if (!sets) {
    LOG(ERROR) << kNoColorSets;
    return std::nullopt;
  }
  // Empty parts are kept: an empty list is one empty name.
  std::vector<std::string> asked =
      sets->empty()
          ? std::vector<std::string>{std::string()}
          : base::SplitString(*sets, kColorSetSeparator, base::TRIM_WHITESPACE,
                              base::SPLIT_WANT_ALL);
  // Only the exact text "true" turns a switch on; "1" or "True" leaves it off.
  const bool rgb_variables = rgb && *rgb == "true";
  // ":host" fits a stylesheet used inside a shadow root. The other selector still matches the html
  // element, but the id inside :not() gives it the weight of an id, so it wins over plain html
  // rules.
  std::string css = host && *host == "true" ? ":host" : "html:not(#z)";
  css += kRuleOpen;
  css += kRuleHeader;
  // The order in the stylesheet is fixed, ui before chrome, whatever order the request names them
  // in.
  AppendColorDeclarations(kUiColorSet, ui::kUiColorIdsBegin, ui::kUiColorIdsEnd,
                          rgb_variables, provider, asked, css);
  AppendColorDeclarations(kChromeColorSet, ui::kChromeColorIdsBegin,
                          ui::kChromeColorIdsEnd, rgb_variables, provider,
                          asked, css);
  css += kRuleClose;
  // One unknown name fails the whole request, and the text built so far is dropped. For
  // "ui,foo,bar" the ui set is consumed and the log names "foo,bar"; an empty name, as in "ui,",
  // fails too.
  if (!asked.empty()) {
    std::string left;
    for (const std::string& name : asked) {
      left += (left.empty() ? "" : kColorSetSeparator) + name;
    }
    LOG(ERROR) << kUnknownColorSets << left;
    return std::nullopt;
  }
  return css;
}

DevToolsUi::~DevToolsUi() = default;

// static
std::optional<std::string> DevToolsUi::BundledResourceName(
    std::string_view path) {
  // The length is checked first, so a path shorter than the prefix is turned away before the
  // comparison.
  if (path.size() < kBundledPrefix.size() ||
      !base::EqualsCaseInsensitiveASCII(path.substr(0, kBundledPrefix.size()),
                                        kBundledPrefix)) {
    return std::nullopt;
  }
  const GURL base(std::string(kBaseScheme) + kBaseSeparator + kBaseHostAndPath);
  // The prefix is cut off and comes back from the base in lower case, so "BUNDLED/devtools_app.js"
  // yields "bundled/devtools_app.js". Taking only the path of the result also drops a query or
  // fragment.
  const GURL resolved = base.Resolve(path.substr(kBundledPrefix.size()));
  // A path that cannot be resolved gives an empty name, not nullopt: it had the prefix, and the
  // empty name then matches no bundled file.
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
      // The length is found from the closing zero, so an entry must be text without a zero byte
      // inside.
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
  // No ending in the table closes another one (".mjs" does not end in ".js"), so the order of the
  // entries does not change the result.
  for (const Ending& ending : kEndings) {
    // The size check keeps the subtraction below from wrapping around when the path is shorter
    // than the ending.
    if (path.size() >= ending.ending.size() &&
        base::EqualsCaseInsensitiveASCII(
            path.substr(path.size() - ending.ending.size()), ending.ending)) {
      return ending.type;
    }
  }
  // Paths without a known ending, the empty path included, count as HTML.
  return kHtml;
}

}  // namespace vireo
