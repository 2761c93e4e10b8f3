/*
 * Answers per-page questions by finding the holder attached to the given web contents and passing
 * the call on, keeping no state of its own. A contents without a holder, or a null one, takes a
 * fallback: the two calls that write into the caller's records leave them untouched, and the two
 * yes-or-no questions return "no answer" or false.
 */
#include "src/devtools/web_preferences_hooks.h"

#include "platform/base/no_destructor.h"
#include "src/devtools/web_preferences_holder.h"

namespace vireo {

// static
WebPreferencesHooks* WebPreferencesHooks::Get() {
  static base::NoDestructor<WebPreferencesHooks> hooks;
  return hooks.get();
}

void WebPreferencesHooks::ApplyToEnginePreferences(
    content::WebContents* web_contents,
    content::WebPreferences* prefs,
    content::RendererPreferences* renderer_prefs) {
  if (WebPreferencesHolder* holder =
          WebPreferencesHolder::FromWebContents(web_contents)) {
    holder->ApplyToEnginePreferences(prefs, renderer_prefs);
  }
}

std::optional<bool> WebPreferencesHooks::ForbidsWindowOpening(
    content::WebContents* web_contents) {
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(web_contents);
  // No holder yields nullopt rather than false, so the caller can tell "no options known" from
  // "popups allowed".
  if (!holder) {
    return std::nullopt;
  }
  return holder->disables_popups();
}

bool WebPreferencesHooks::AllowsRuntimeInSubFrames(
    content::WebContents* web_contents) {
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(web_contents);
  return holder && holder->node_integration_in_sub_frames();
}

content::WebContents* WebPreferencesHooks::FromProcessId(
    int render_process_id) {
  return WebPreferencesHolder::FromProcessId(render_process_id);
}

void WebPreferencesHooks::AppendCommandLineSwitches(
    content::WebContents* web_contents,
    base::CommandLine* command_line,
    bool hosts_sub_frame) {
  if (WebPreferencesHolder* holder =
          WebPreferencesHolder::FromWebContents(web_contents)) {
    holder->AppendCommandLineSwitches(command_line, hosts_sub_frame);
  }
}

}  // namespace vireo
