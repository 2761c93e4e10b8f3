#ifndef SRC_BROWSER_PAGE_PREFERENCES_HOOKS_H_
#define SRC_BROWSER_PAGE_PREFERENCES_HOOKS_H_

#include <optional>

namespace base {
class CommandLine;
}

namespace content {
struct RendererPreferences;
class WebContents;
struct WebPreferences;
}  // namespace content

namespace vireo {

// What the browser client asks of a page's own web preferences. The
// web-preferences holder sits above the client, so the process's main
// delegate hands an implementation in at start-up. UI thread.
class PagePreferencesHooks {
 public:
  virtual ~PagePreferencesHooks() = default;

  // Writes the page's options over the client's fixed values; nothing for
  // a contents without options.
  virtual void ApplyToEnginePreferences(
      content::WebContents* web_contents,
      content::WebPreferences* prefs,
      content::RendererPreferences* renderer_prefs) = 0;
  // The contents whose main frame runs in the process, or null.
  virtual content::WebContents* FromProcessId(int render_process_id) = 0;
  // The page's sandbox choice and switches on its renderer's command line.
  virtual void AppendCommandLineSwitches(content::WebContents* web_contents,
                                         base::CommandLine* command_line,
                                         bool hosts_sub_frame) = 0;
  // Whether the page's preferences forbid it to open windows; none for a
  // contents without preferences.
  virtual std::optional<bool> ForbidsWindowOpening(
      content::WebContents* /*web_contents*/) {
    return std::nullopt;
  }
  // Whether the page's preferences give its sub-frames the runtime's
  // features; false for a contents without preferences.
  virtual bool AllowsRuntimeInSubFrames(
      content::WebContents* /*web_contents*/) {
    return false;
  }
};

}  // namespace vireo

#endif  // SRC_BROWSER_PAGE_PREFERENCES_HOOKS_H_
