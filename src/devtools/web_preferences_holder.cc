#include "src/devtools/web_preferences_holder.h"

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <iterator>

#include "platform/base/command_line.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/gin/converter.h"
#include "src/bridge/script_dictionary.h"
#include "src/common/renderer_switches.h"
#include "src/devtools/web_preferences_names.h"

namespace vireo {
namespace names = web_preferences_names;
namespace {

// The address is the holder's user-data key.
const char kUserDataKey = 0;

// Never destroyed, so a holder that dies late in shutdown can still remove itself. There is no
// lock, so holders must be made, searched and destroyed on one thread.
std::vector<WebPreferencesHolder*>& LiveHolders() {
  static base::NoDestructor<std::vector<WebPreferencesHolder*>> holders;
  return *holders;
}

// The index of `text` in `values`, or nothing.
template <size_t N>
std::optional<int32_t> IndexOf(const std::string_view (&values)[N],
                               std::string_view text) {
  auto it = std::find(std::begin(values), std::end(values), text);
  if (it == std::end(values)) {
    return std::nullopt;
  }
  return static_cast<int32_t>(it - std::begin(values));
}

// Writes `out` only on success, so a failed read or an unknown name leaves the caller's default
// standing. Callers cast the index straight to an enum, the third name giving 2, so each table of
// names must keep the order of its enum.
template <size_t N>
bool GetEnumIndex(const ScriptDictionary& options,
                  std::string_view key,
                  const std::string_view (&values)[N],
                  int32_t* out) {
  std::string text;
  if (!options.Get(key, &text)) {
    return false;
  }
  std::optional<int32_t> index = IndexOf(values, text);
  if (!index) {
    return false;
  }
  *out = *index;
  return true;
}

// Leaves `out` as it was when the read fails. That keeps an option that was not given apart from
// one given with a default-like value.
template <typename T>
void GetOptional(const ScriptDictionary& options,
                 std::string_view key,
                 std::optional<T>* out) {
  T value;
  if (options.Get(key, &value)) {
    *out = std::move(value);
  }
}

// Own properties as (UTF-8 name, text) until the first that is not a
// text; the pairs before it stay.
void ConvertToFontFamilyMap(const ScriptDictionary& options,
                            std::map<std::string, std::u16string>* out) {
  // Cleared first, so every early return that follows leaves no families from an earlier read.
  out->clear();
  v8::Local<v8::Value> value;
  if (!options.Has(names::kDefaultFontFamily) ||
      !options.GetValue(names::kDefaultFontFamily, &value) ||
      !value->IsObject()) {
    return;
  }
  v8::Isolate* isolate = options.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
    return;
  }
  // With serif set to a text, monospace to a number and cursive to a text, in that order, only
  // serif is kept: the number ends the whole read, not just its own entry.
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> family;
    std::string name;
    std::u16string family_name;
    if (!keys->Get(context, i).ToLocal(&key) || !key->IsString() ||
        !gin::ConvertFromV8(isolate, key, &name) ||
        !object->Get(context, key).ToLocal(&family) || !family->IsString() ||
        !gin::ConvertFromV8(isolate, family, &family_name)) {
      return;
    }
    (*out)[name] = std::move(family_name);
  }
}

// Reads a property stored under a V8 private symbol, which page script can neither list nor set by
// name. The symbol comes from the isolate's registry, so code using the same name reaches the same
// property.
std::optional<std::string> ReadPrivateText(const ScriptDictionary& options,
                                           std::string_view name) {
  if (options.IsEmpty()) {
    return std::nullopt;
  }
  v8::Isolate* isolate = options.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> key;
  // The length is passed because a string_view need not end in a null character.
  if (!v8::String::NewFromUtf8(isolate, name.data(), v8::NewStringType::kNormal,
                               static_cast<int>(name.size()))
           .ToLocal(&key)) {
    return std::nullopt;
  }
  v8::Local<v8::Private> private_key = v8::Private::ForApi(isolate, key);
  v8::Local<v8::Value> value;
  std::string text;
  // Asked first because reading a missing private property yields undefined, not a failure.
  if (!options.GetHandle()->HasPrivate(context, private_key).FromMaybe(false) ||
      !options.GetHandle()->GetPrivate(context, private_key).ToLocal(&value) ||
      !gin::ConvertFromV8(isolate, value, &text)) {
    return std::nullopt;
  }
  return text;
}

// Sets only the entry for the common script; families chosen for particular scripts stay in the
// map.
void SetCommonScriptFamily(content::ScriptFontFamilyMap* map,
                           const std::u16string& family) {
  (*map)[content::kCommonScript] = family;
}

}  // namespace

// Hands itself to the contents, so it must be created with new and must not be deleted by the
// caller. `web_contents` may not be null, while `embedder` may. The embedder is stored before
// Merge runs, because Merge looks up its holder.
WebPreferencesHolder::WebPreferencesHolder(content::WebContents* web_contents,
                                           const ScriptDictionary& options,
                                           content::WebContents* embedder)
    : web_contents_(web_contents) {
  if (embedder) {
    embedder_ = embedder->GetWeakPtr();
  }
  ResetToDefaults();
  // Ownership passes here. A holder already stored under the key is destroyed by this call and
  // takes itself off the list.
  web_contents_->SetUserData(&kUserDataKey, std::unique_ptr<Data>(this));
  LiveHolders().push_back(this);
  Merge(options);
}

// Keeps FromProcessId from walking over a dead holder.
WebPreferencesHolder::~WebPreferencesHolder() {
  std::erase(LiveHolders(), this);
}

// static
WebPreferencesHolder* WebPreferencesHolder::FromWebContents(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  // The cast holds because the key's address is private to this unit, where only holders are
  // stored under it.
  return static_cast<WebPreferencesHolder*>(
      web_contents->GetUserData(&kUserDataKey));
}

// static
content::WebContents* WebPreferencesHolder::FromProcessId(
    int render_process_id) {
  // Looks at main frames only, so a process that hosts just a sub-frame is not found. When several
  // contents share a process, the one whose holder was made first is returned. A contents without
  // a frame or process is passed over.
  for (WebPreferencesHolder* holder : LiveHolders()) {
    content::RenderFrameHost* frame =
        holder->web_contents_->GetPrimaryMainFrame();
    content::RenderProcessHost* process = frame ? frame->GetProcess() : nullptr;
    if (process && process->GetID() == render_process_id) {
      return holder->web_contents_;
    }
  }
  return nullptr;
}

// Gives every option its value for a script that says nothing, so a new option needs a line here
// or it would survive from one Merge to the next. The contents and embedder pointers are not
// options and stay.
void WebPreferencesHolder::ResetToDefaults() {
  plugins_ = false;
  experimental_features_ = false;
  node_integration_ = false;
  node_integration_in_sub_frames_ = false;
  node_integration_in_worker_ = false;
  keep_window_out_of_full_screen_ = false;
  web_view_tag_ = false;
  // No value means undecided, which SandboxDecision settles from the node integration options;
  // false would be an explicit refusal.
  sandbox_.reset();
  context_isolation_ = true;
  javascript_ = true;
  images_ = true;
  text_areas_are_resizable_ = true;
  webgl_ = true;
  preferred_size_mode_ = false;
  web_security_ = true;
  allow_running_insecure_content_ = false;
  offscreen_ = false;
  offscreen_shared_texture_ = false;
  navigate_on_drag_drop_ = false;
  autoplay_policy_ = content::AutoplayPolicy::kNoUserGestureRequired;
  default_font_families_.clear();
  default_font_size_.reset();
  default_monospace_font_size_.reset();
  minimum_font_size_.reset();
  default_encoding_.reset();
  additional_arguments_.clear();
  command_line_switches_.clear();
  disable_popups_ = false;
  scroll_bouncing_ = false;
  safe_dialogs_ = false;
  background_color_.reset();
  safe_dialogs_message_.reset();
  ignore_menu_shortcuts_ = false;
  enable_features_.reset();
  disable_features_.reset();
  preload_path_.reset();
  relative_preload_path_.reset();
  is_web_view_ = false;
  v8_cache_options_ = content::V8CacheOptions::kDefault;
  dom_paste_ = false;
  spellcheck_ = true;
  // ReadOptions has no key for this one. It is set through SetImageAnimationPolicy, so a later
  // Merge puts it back to allowed.
  image_animation_policy_ = content::ImageAnimationPolicy::kAllowed;
}

bool WebPreferencesHolder::offscreen_shared_texture() const {
  if (offscreen_shared_texture_ || opener_shared_texture_) {
    return true;
  }
  const WebPreferencesHolder* embedder = FromWebContents(embedder_.get());
  return embedder && embedder->offscreen() &&
         embedder->offscreen_shared_texture();
}

// Replaces rather than adds: an option set by an earlier call and missing from `options` returns
// to its default. The list is rebuilt last so that it shows the final values.
void WebPreferencesHolder::Merge(const ScriptDictionary& options) {
  ResetToDefaults();
  ReadOptions(options);
  // A guest of an offscreen page draws offscreen too.
  if (WebPreferencesHolder* embedder = FromWebContents(embedder_.get());
      embedder && embedder->offscreen()) {
    // Overrides even an explicit false in the options. The embedder is asked only now, so a later
    // change on its side does not reach this holder until the next Merge.
    offscreen_ = true;
  }
  RebuildLastPreferences();
}

// Relies on the defaults being in place, as a key that is not given must leave its member alone.
// Some reads depend on earlier ones, so their order matters.
void WebPreferencesHolder::ReadOptions(const ScriptDictionary& options) {
  options.Get(names::kPlugins, &plugins_);
  options.Get(names::kExperimentalFeatures, &experimental_features_);
  options.Get(names::kNodeIntegration, &node_integration_);
  options.Get(names::kNodeIntegrationInSubFrames,
              &node_integration_in_sub_frames_);
  options.Get(names::kNodeIntegrationInWorker, &node_integration_in_worker_);
  options.Get(names::kKeepWindowOutOfFullScreen,
              &keep_window_out_of_full_screen_);
  options.Get(names::kWebViewTag, &web_view_tag_);
  GetOptional(options, names::kSandbox, &sandbox_);
  options.Get(names::kContextIsolation, &context_isolation_);
  options.Get(names::kJavaScript, &javascript_);
  options.Get(names::kImages, &images_);
  options.Get(names::kTextAreasAreResizable, &text_areas_are_resizable_);
  options.Get(names::kWebGl, &webgl_);
  options.Get(names::kPreferredSizeMode, &preferred_size_mode_);
  // Read before the insecure content option, whose fallback depends on it. Web security off with
  // nothing said about insecure content gives true; an explicit false for insecure content stays
  // false.
  options.Get(names::kWebSecurity, &web_security_);
  // Turning web security off lets insecure content run unless the page
  // says otherwise.
  if (!options.Get(names::kAllowRunningInsecureContent,
                   &allow_running_insecure_content_) &&
      !web_security_) {
    allow_running_insecure_content_ = true;
  }
  // true, or the object form, whose switch asks for shared textures.
  v8::Local<v8::Value> offscreen;
  if (options.GetValue(names::kOffscreen, &offscreen)) {
    // An object turns offscreen drawing on by its mere presence, even when it is empty or refuses
    // shared textures.
    if (offscreen->IsObject()) {
      offscreen_ = true;
      ScriptDictionary(options.isolate(), offscreen.As<v8::Object>())
          .Get(names::kUseSharedTexture, &offscreen_shared_texture_);
    } else {
      options.Get(names::kOffscreen, &offscreen_);
    }
  }
  options.Get(names::kNavigateOnDragDrop, &navigate_on_drag_drop_);
  int32_t index = 0;
  if (GetEnumIndex(options, names::kAutoplayPolicy, names::kAutoplayPolicies,
                   &index)) {
    autoplay_policy_ = static_cast<content::AutoplayPolicy>(index);
  }
  ConvertToFontFamilyMap(options, &default_font_families_);
  GetOptional(options, names::kDefaultFontSize, &default_font_size_);
  GetOptional(options, names::kDefaultMonospaceFontSize,
              &default_monospace_font_size_);
  GetOptional(options, names::kMinimumFontSize, &minimum_font_size_);
  GetOptional(options, names::kDefaultEncoding, &default_encoding_);
  options.Get(names::kAdditionalArguments, &additional_arguments_);
  options.Get(names::kCommandLineSwitches, &command_line_switches_);
  options.Get(names::kDisablePopups, &disable_popups_);
  options.Get(names::kScrollBouncing, &scroll_bouncing_);
  options.Get(names::kSafeDialogs, &safe_dialogs_);
  // Zero alpha makes the background fully see-through. The private colour is read afterwards and
  // so wins over it.
  bool transparent = false;
  if (options.Get(names::kTransparent, &transparent) && transparent) {
    background_color_ = SkColor{0x00000000};
  }
  if (std::optional<std::string> color =
          ReadPrivateText(options, names::kBackgroundColorPrivateName)) {
    // A colour that cannot be parsed becomes opaque white, even if a transparent background was
    // asked for.
    background_color_ = ParseColorString(*color).value_or(0xFFFFFFFF);
  }
  GetOptional(options, names::kSafeDialogsMessage, &safe_dialogs_message_);
  options.Get(names::kIgnoreMenuShortcuts, &ignore_menu_shortcuts_);
  GetOptional(options, names::kEnableFeatures, &enable_features_);
  GetOptional(options, names::kDisableFeatures, &disable_features_);
  std::u16string preload;
  if (options.Get(names::kPreload, &preload)) {
    base::FilePath path = base::FilePath::FromUTF16Unsafe(preload);
    // Only an absolute path becomes the preload script's path. A relative one is logged and kept
    // apart, leaving preload_path_ empty.
    if (path.IsAbsolute()) {
      preload_path_ = std::move(path);
    } else {
      LOG(ERROR) << names::kRelativePreloadMessage;
      relative_preload_path_ = std::move(path);
    }
  }
  std::string type;
  if (options.Get(names::kType, &type)) {
    is_web_view_ = type == names::kWebViewType;
  }
  // `index` may still hold the autoplay choice here, but it is used only after a successful lookup
  // has overwritten it.
  if (GetEnumIndex(options, names::kV8CacheOptions, names::kV8CacheOptionNames,
                   &index)) {
    v8_cache_options_ = static_cast<content::V8CacheOptions>(index);
  }
  options.Get(names::kDomPaste, &dom_paste_);
  options.Get(names::kSpellcheck, &spellcheck_);
}

// An explicit choice wins, even sandbox on together with node integration. Without one, node
// integration in the page or in workers turns the sandbox off, and with neither it is on. Node
// integration in sub-frames has no say here; AppendCommandLineSwitches weighs it.
bool WebPreferencesHolder::SandboxDecision() const {
  if (sandbox_) {
    return *sandbox_;
  }
  if (node_integration_) {
    return false;
  }
  return !node_integration_in_worker_;
}

// Starts from an empty list so that repeated calls do not pile up duplicate keys. The list is a
// snapshot and does not follow later changes to the members.
void WebPreferencesHolder::RebuildLastPreferences() {
  last_preferences_.clear();
  auto add = [this](std::string_view key, base::Value value) {
    last_preferences_.emplace_back(std::string(key), std::move(value));
  };
  add(names::kNodeIntegration, base::Value(node_integration_));
  add(names::kNodeIntegrationInSubFrames,
      base::Value(node_integration_in_sub_frames_));
  // Stores the decision, not the raw option, so a reader gets a plain true or false even when the
  // script left it open.
  add(names::kSandbox, base::Value(SandboxDecision()));
  add(names::kContextIsolation, base::Value(context_isolation_));
  add(names::kJavaScript, base::Value(javascript_));
  add(names::kWebViewTag, base::Value(web_view_tag_));
  add(names::kDisablePopups, base::Value(disable_popups_));
  add(names::kWebSecurity, base::Value(web_security_));
  add(names::kAllowRunningInsecureContent,
      base::Value(allow_running_insecure_content_));
  add(names::kExperimentalFeatures, base::Value(experimental_features_));
  // An option that was not given appears as empty text. The temporary string behind the view lives
  // to the end of the statement, by which time base::Value has its own copy.
  add(names::kEnableFeatures,
      base::Value(std::string_view(enable_features_.value_or(""))));
  add(names::kScrollBouncing, base::Value(scroll_bouncing_));
  add(names::kSafeDialogs, base::Value(safe_dialogs_));
  add(names::kSafeDialogsMessage,
      base::Value(std::string_view(safe_dialogs_message_.value_or(""))));
}

// Writes over preferences the caller has already filled. Plain switches are set every time, while
// options without a value leave what is there. Neither pointer may be null.
void WebPreferencesHolder::ApplyToEnginePreferences(
    content::WebPreferences* prefs,
    content::RendererPreferences* renderer_prefs) {
  prefs->javascript_enabled = javascript_;
  prefs->loads_images_automatically = images_;
  prefs->animation_policy = image_animation_policy_;
  prefs->text_areas_are_resizable = text_areas_are_resizable_;
  prefs->autoplay_policy = autoplay_policy_;
  renderer_prefs->can_accept_load_drops = navigate_on_drag_drop_;
  // One option governs both WebGL versions.
  prefs->webgl1_enabled = webgl_;
  prefs->webgl2_enabled = webgl_;
  prefs->web_security_enabled = web_security_;
  prefs->allow_running_insecure_content = allow_running_insecure_content_;
  if (!default_font_families_.empty()) {
    const std::pair<const char*, content::ScriptFontFamilyMap*> families[] = {
        {names::kStandardFamily, &prefs->standard_font_family_map},
        {names::kSerifFamily, &prefs->serif_font_family_map},
        {names::kSansSerifFamily, &prefs->sans_serif_font_family_map},
        {names::kMonospaceFamily, &prefs->fixed_font_family_map},
        {names::kCursiveFamily, &prefs->cursive_font_family_map},
        {names::kFantasyFamily, &prefs->fantasy_font_family_map},
        {names::kMathFamily, &prefs->math_font_family_map},
    };
    // Only these seven generic names are looked up; other keys in the script's map have no effect,
    // and a generic name without an entry keeps its present family.
    for (const auto& [generic, map] : families) {
      auto it = default_font_families_.find(generic);
      if (it != default_font_families_.end()) {
        SetCommonScriptFamily(map, it->second);
      }
    }
  }
  // Not given means the size already in `prefs` stands; the same goes for the three options that
  // follow.
  if (default_font_size_) {
    prefs->default_font_size = *default_font_size_;
  }
  if (default_monospace_font_size_) {
    prefs->default_fixed_font_size = *default_monospace_font_size_;
  }
  if (minimum_font_size_) {
    prefs->minimum_font_size = *minimum_font_size_;
  }
  if (default_encoding_) {
    prefs->default_encoding = *default_encoding_;
  }
  // A guest of a hidden or minimised window's page is hidden with it.
  const bool hidden_page = embedder_ && !embedder_->IsVisible();
  // Replaces the whole set of fields. The hidden state is that of this moment, and it is false
  // without an embedder or once the embedder is gone.
  prefs->embedder_fields = {
      {names::kContextIsolation, context_isolation_},
      {names::kIsWebViewField, is_web_view_},
      {names::kHiddenPageField, hidden_page},
      {names::kOffscreen, offscreen_},
      {names::kNodeIntegration, node_integration_},
      {names::kNodeIntegrationInWorker, node_integration_in_worker_},
      {names::kNodeIntegrationInSubFrames, node_integration_in_sub_frames_},
      {names::kSpellcheck, spellcheck_},
      {names::kPlugins, plugins_},
      {names::kWebViewTag, web_view_tag_},
  };
  prefs->v8_cache_options = v8_cache_options_;
  prefs->dom_paste_enabled = dom_paste_;
}

// Adds what a renderer process needs to know at its start. `hosts_sub_frame` can only tighten the
// result, forcing the sandbox on and never off.
void WebPreferencesHolder::AppendCommandLineSwitches(
    base::CommandLine* command_line,
    bool hosts_sub_frame) {
  if (experimental_features_) {
    command_line->AppendSwitch(
        ::switches::kEnableExperimentalWebPlatformFeatures);
  }
  // A page with node integration and no explicit sandbox choice runs unsandboxed, but a process
  // that hosts its sub-frame gets the sandbox unless node integration was extended to sub-frames.
  const bool forced_sandbox =
      hosts_sub_frame && !node_integration_in_sub_frames_;
  if (SandboxDecision() || forced_sandbox) {
    command_line->AppendSwitch(switches::kEnableSandbox);
  } else if (!command_line->HasSwitch(switches::kEnableSandbox)) {
    // Reached only if the line does not already ask for the sandbox, so the two opposite switches
    // do not end up side by side. Running without the zygote goes together with running without
    // the sandbox.
    command_line->AppendSwitch(::switches::kNoSandbox);
    command_line->AppendSwitch(::switches::kNoZygote);
  }
  // These go in as plain arguments, the next list as switches without values. Empty entries are
  // skipped in both.
  for (const std::string& argument : additional_arguments_) {
    if (!argument.empty()) {
      command_line->AppendArg(argument);
    }
  }
  for (const std::string& name : command_line_switches_) {
    if (!name.empty()) {
      command_line->AppendSwitch(name);
    }
  }
  // Tests whether the option was given, not whether it has text, so an empty string still adds the
  // switch.
  if (enable_features_) {
    command_line->AppendSwitchASCII(::switches::kEnableFeatures,
                                    *enable_features_);
  }
  if (disable_features_) {
    command_line->AppendSwitchASCII(::switches::kDisableFeatures,
                                    *disable_features_);
  }
  if (node_integration_in_worker_) {
    command_line->AppendSwitch(switches::kNodeIntegrationInWorker);
  }
  // Brings the list up to date with the members that have just shaped the command line.
  RebuildLastPreferences();
}

// The name must match exactly, including case. An unknown one returns false and leaves the policy
// unchanged. Only the holder is updated here; the engine sees the policy when
// ApplyToEnginePreferences next runs. `holder` may not be null.
bool SetImageAnimationPolicy(WebPreferencesHolder* holder,
                             std::string_view text) {
  const std::pair<std::string_view, content::ImageAnimationPolicy> policies[] =
      {
          {names::kAnimate, content::ImageAnimationPolicy::kAllowed},
          {names::kAnimateOnce, content::ImageAnimationPolicy::kAnimateOnce},
          {names::kNoAnimation, content::ImageAnimationPolicy::kNoAnimation},
      };
  for (const auto& [name, policy] : policies) {
    if (text.size() == name.size() && text == name) {
      holder->set_image_animation_policy(policy);
      return true;
    }
  }
  return false;
}

}  // namespace vireo
