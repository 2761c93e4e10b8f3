#ifndef SRC_DEVTOOLS_WEB_PREFERENCES_HOLDER_H_
#define SRC_DEVTOOLS_WEB_PREFERENCES_HOLDER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/values.h"
#include "platform/content/public/common/web_preferences.h"
#include "src/common/color_util.h"

namespace base {
class CommandLine;
}

namespace content {
struct RendererPreferences;
class WebContents;
}  // namespace content

namespace vireo {

class ScriptDictionary;

// The parsed web-preferences options of one web contents, attached to it
// as user data: the source of its page and renderer records, of its
// renderer's command line and of the effective preferences scripts read.
// Lives on the UI thread.
class WebPreferencesHolder : public base::SupportsUserData::Data {
 public:
  // (option key, value) pairs in the order scripts see them.
  using LastPreferences = std::vector<std::pair<std::string, base::Value>>;

  // Attaches itself to `web_contents` (which owns it from then on) and
  // reads `options`, which may be empty. A guest names its `embedder`,
  // whose offscreen option and visibility it takes.
  WebPreferencesHolder(content::WebContents* web_contents,
                       const ScriptDictionary& options,
                       content::WebContents* embedder = nullptr);
  WebPreferencesHolder(const WebPreferencesHolder&) = delete;
  WebPreferencesHolder& operator=(const WebPreferencesHolder&) = delete;
  ~WebPreferencesHolder() override;

  // Null for a null contents or one without a holder.
  static WebPreferencesHolder* FromWebContents(
      content::WebContents* web_contents);
  // The contents of the oldest holder whose main frame runs in the
  // renderer process `render_process_id`, or null.
  static content::WebContents* FromProcessId(int render_process_id);

  // Replaces every option by `options`' (absent ones take their defaults).
  void Merge(const ScriptDictionary& options);
  // Writes the options into the engine's records of the page, over the
  // browser client's own values.
  void ApplyToEnginePreferences(content::WebPreferences* prefs,
                                content::RendererPreferences* renderer_prefs);
  // The sandbox choice and the switches of a renderer for this page;
  // `hosts_sub_frame` when the process also serves a sub-frame.
  void AppendCommandLineSwitches(base::CommandLine* command_line,
                                 bool hosts_sub_frame);

  content::WebContents* web_contents() const { return web_contents_; }
  bool offscreen() const { return offscreen_; }
  // Offscreen frames as shared textures (`offscreen: {useSharedTexture}`),
  // also for a window opened by a page whose frames are, and a guest of an
  // offscreen page whose frames are.
  bool offscreen_shared_texture() const;
  // The page that opened this one paints shared textures.
  void set_opener_shared_texture(bool shared) {
    opener_shared_texture_ = shared;
  }
  bool keeps_window_out_of_full_screen() const {
    return keep_window_out_of_full_screen_;
  }
  bool preferred_size_mode() const { return preferred_size_mode_; }
  bool disables_popups() const { return disable_popups_; }
  bool web_security() const { return web_security_; }
  bool node_integration_in_sub_frames() const {
    return node_integration_in_sub_frames_;
  }
  bool ignores_menu_shortcuts() const { return ignore_menu_shortcuts_; }
  void set_ignores_menu_shortcuts(bool ignore) {
    ignore_menu_shortcuts_ = ignore;
  }
  const std::optional<SkColor>& background_color() const {
    return background_color_;
  }
  void set_background_color(std::optional<SkColor> color) {
    background_color_ = color;
  }
  const std::optional<base::FilePath>& preload_path() const {
    return preload_path_;
  }
  // A preload the options named by a relative path, which never runs: kept
  // so the page can report it.
  const std::optional<base::FilePath>& relative_preload_path() const {
    return relative_preload_path_;
  }
  content::ImageAnimationPolicy image_animation_policy() const {
    return image_animation_policy_;
  }
  void set_image_animation_policy(content::ImageAnimationPolicy policy) {
    image_animation_policy_ = policy;
  }
  // The effective preferences, in the order scripts see them.
  const LastPreferences& last_preferences() const { return last_preferences_; }

 private:
  void ResetToDefaults();
  void ReadOptions(const ScriptDictionary& options);
  void RebuildLastPreferences();
  // Sandboxed unless something asks for Node.js in the renderer.
  bool SandboxDecision() const;

  content::WebContents* const web_contents_;

  bool plugins_;
  bool experimental_features_;
  bool node_integration_;
  bool node_integration_in_sub_frames_;
  bool node_integration_in_worker_;
  bool keep_window_out_of_full_screen_;
  bool web_view_tag_;
  std::optional<bool> sandbox_;
  bool context_isolation_;
  bool javascript_;
  bool images_;
  bool text_areas_are_resizable_;
  bool webgl_;
  bool preferred_size_mode_;
  bool web_security_;
  bool allow_running_insecure_content_;
  bool offscreen_;
  bool offscreen_shared_texture_ = false;
  bool opener_shared_texture_ = false;
  base::WeakPtr<content::WebContents> embedder_;
  bool navigate_on_drag_drop_;
  content::AutoplayPolicy autoplay_policy_;
  std::map<std::string, std::u16string> default_font_families_;
  std::optional<int32_t> default_font_size_;
  std::optional<int32_t> default_monospace_font_size_;
  std::optional<int32_t> minimum_font_size_;
  std::optional<std::string> default_encoding_;
  std::vector<std::string> additional_arguments_;
  std::vector<std::string> command_line_switches_;
  bool disable_popups_;
  bool scroll_bouncing_;
  bool safe_dialogs_;
  std::optional<SkColor> background_color_;
  std::optional<std::string> safe_dialogs_message_;
  bool ignore_menu_shortcuts_;
  std::optional<std::string> enable_features_;
  std::optional<std::string> disable_features_;
  std::optional<base::FilePath> preload_path_;
  std::optional<base::FilePath> relative_preload_path_;
  bool is_web_view_;
  content::V8CacheOptions v8_cache_options_;
  bool dom_paste_;
  bool spellcheck_;
  content::ImageAnimationPolicy image_animation_policy_;
  LastPreferences last_preferences_;
};

// "animate", "animateOnce" or "noAnimation" becomes the holder's image
// animation policy; false for any other text, which changes nothing.
bool SetImageAnimationPolicy(WebPreferencesHolder* holder,
                             std::string_view text);

}  // namespace vireo

#endif  // SRC_DEVTOOLS_WEB_PREFERENCES_HOLDER_H_
