#ifndef SRC_DEVTOOLS_WEB_PREFERENCES_HOOKS_H_
#define SRC_DEVTOOLS_WEB_PREFERENCES_HOOKS_H_

#include "src/browser/page_preferences_hooks.h"

namespace vireo {

// The browser client's questions about a page, answered by the page's
// web-preferences holder. One per process, never destroyed.
class WebPreferencesHooks : public PagePreferencesHooks {
 public:
  static WebPreferencesHooks* Get();

  // PagePreferencesHooks:
  void ApplyToEnginePreferences(
      content::WebContents* web_contents,
      content::WebPreferences* prefs,
      content::RendererPreferences* renderer_prefs) override;
  content::WebContents* FromProcessId(int render_process_id) override;
  void AppendCommandLineSwitches(content::WebContents* web_contents,
                                 base::CommandLine* command_line,
                                 bool hosts_sub_frame) override;
  std::optional<bool> ForbidsWindowOpening(
      content::WebContents* web_contents) override;
  bool AllowsRuntimeInSubFrames(content::WebContents* web_contents) override;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_WEB_PREFERENCES_HOOKS_H_
