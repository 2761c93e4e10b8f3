#ifndef SRC_DEVTOOLS_DEVTOOLS_UI_H_
#define SRC_DEVTOOLS_DEVTOOLS_UI_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/content/public/browser/web_ui.h"

class GURL;

namespace ui {
class ColorProvider;
}  // namespace ui

namespace vireo {

// The front end's built-in page: its data source ("devtools") serves the
// front end's files under the bundled prefix of the tools' own scheme, and
// the "theme" source the theme's colours as a stylesheet.
class DevToolsUi : public content::WebUIController {
 public:
  // What the source answers paths outside the bundled prefix with.
  static constexpr char kNotBundledText[] = "Not a front-end file";

  explicit DevToolsUi(content::WebUI* web_ui);
  ~DevToolsUi() override;

  // The bundled resource `path` names ("bundled/" in any case, then a
  // path resolved with its dot segments removed); none outside the prefix.
  static std::optional<std::string> BundledResourceName(std::string_view path);
  // The answer for `path`: the named file's bytes, none for a bundled name
  // without one, `kNotBundledText` outside the prefix.
  static std::optional<std::string> ServeFrontEndPath(std::string_view path);
  // The front end's MIME type by the path's ending, in any case.
  static std::string GetDevToolsMimeType(std::string_view path);

  // What the theme source answers paths other than its stylesheet with.
  static constexpr char kNotThemeText[] = "Not a theme file";
  // The theme source's answer for `path_and_query` ("colors.css?sets=ui"),
  // with the colours of `provider`.
  static std::optional<std::string> ServeThemePath(
      std::string_view path_and_query,
      const ui::ColorProvider& provider);
  // The colour stylesheet the query of `url` asks for: the "sets" it lists
  // (comma-separated, "ui" and "chrome") as custom properties, under
  // ":host" with "shadow_host=true", with "-rgb" twins with
  // "generate_rgb_vars=true". None, and a log line, without sets or with
  // a set left over (unknown, empty or repeated).
  static std::optional<std::string> BuildThemeColorsCss(
      const GURL& url,
      const ui::ColorProvider& provider);
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_UI_H_
