// The web-contents members that act on the page's renderer rather than on
// its document.

#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/renderer_control_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/devtools/web_preferences_holder.h"

namespace vireo {
namespace {

namespace names = renderer_control_names;

// A port member: a whole, non-negative, finite number. The rest of the
// range checks come after, in their own order.
std::optional<double> ReadPort(v8::Isolate* isolate,
                               v8::Local<v8::Object> range,
                               const char* key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = gin::StringToV8(isolate, key);
  bool present = false;
  // A missing key and a lookup that throws give the same empty answer, which the caller reports as
  // a type error.
  if (!range->Has(context, name).To(&present) || !present) {
    return std::nullopt;
  }
  v8::Local<v8::Value> value;
  // No conversion is attempted, so the string "8000" is refused.
  if (!range->Get(context, name).ToLocal(&value) || !value->IsNumber()) {
    return std::nullopt;
  }
  // Kept as a double so that the caller's range checks see the real number. Cast to 16 bits here,
  // 70000 would become 4464 and pass them.
  const double port = value.As<v8::Number>()->Value();
  // The finite test comes first and removes NaN and the infinities; then -1 fails as negative and
  // 80.5 because it truncates to 80.
  if (!std::isfinite(port) || port < 0 || std::trunc(port) != port) {
    return std::nullopt;
  }
  return port;
}

// Made on first use and never destroyed, so it carries no order-of-startup or exit-time risk.
// Until SetWindowLookup runs it holds an empty callback.
WebContentsWrapper::WindowLookup& WindowLookupSlot() {
  static base::NoDestructor<WebContentsWrapper::WindowLookup> lookup;
  return *lookup;
}

}  // namespace

// static
void WebContentsWrapper::SetWindowLookup(WindowLookup lookup) {
  WindowLookupSlot() = std::move(lookup);
}

void WebContentsWrapper::SetOwnerWindowFromScript(gin::Arguments* args) {
  v8::Local<v8::Value> value;
  // No argument, null and undefined all mean "detach", done by attaching to an empty window
  // pointer.
  if (!args->GetNext(&value) || value->IsNullOrUndefined()) {
    AttachToHostWindow({});
    return;
  }
  base::WeakPtr<WindowRelay> window;
  // With no lookup installed `window` stays empty, so any value other than null or undefined then
  // throws.
  if (const WindowLookup& lookup = WindowLookupSlot()) {
    window = lookup.Run(args->isolate(), value);
  }
  if (!window) {
    // Throws before attaching, so a bad value leaves the present window in place.
    args->ThrowError();
    return;
  }
  AttachToHostWindow(std::move(window));
}

// `other` is used unchecked and must not be null. If it has no window, this wrapper keeps its own,
// but the view is still hidden and shown again.
void WebContentsWrapper::UseWindowOf(WebContentsWrapper* other) {
  if (other->owner_window_) {
    AttachToHostWindow(other->owner_window_);
  }
  // The view rejoins whatever shows it now: out, then in again.
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  if (content::RenderWidgetHostView* view = main ? main->GetView() : nullptr) {
    view->Hide();
    view->Show();
  }
}

void WebContentsWrapper::SetBackgroundThrottling(bool allowed) {
  // Stored before the early return below, so the choice is kept even when there is no window or
  // view to apply it to.
  background_throttling_ = allowed;
  if (WindowRelay* window = owner_window_.get()) {
    window->RecomputeThrottling();
  }
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  content::RenderWidgetHostView* view = main ? main->GetView() : nullptr;
  if (!view) {
    return;
  }
  // The sense is reversed: allowing throttling means not keeping the page visible.
  view->GetRenderWidgetHost()->SetKeepVisible(!allowed);
  if (content::RenderViewHost* view_host = main->GetRenderViewHost()) {
    view_host->SetSchedulerThrottling(allowed);
  }
  // A hidden page hears at once that it is shown, or hidden again.
  if (!web_contents_->IsVisible()) {
    web_contents_->RefreshFrameVisibility();
  }
}

bool WebContentsWrapper::IsCrashed() {
  return web_contents_ && web_contents_->IsCrashed();
}

void WebContentsWrapper::ForcefullyCrashRenderer() {
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  content::RenderProcessHost* process = main ? main->GetProcess() : nullptr;
  // Without a view or a process there is nothing to bring down, and the call does nothing.
  if (!main || !main->GetView() || !process) {
    return;
  }
  // This ends the whole process, so other frames hosted in it go down too.
  process->Shutdown(names::kRendererShutdownExitCode);
}

std::string WebContentsWrapper::GetWebRtcIpHandlingPolicy() {
  if (!web_contents_) {
    // An empty text means the contents are gone.
    return std::string();
  }
  return std::string(content::WebRtcIpHandlingPolicyToString(
      web_contents_->GetMutableRendererPrefs()->webrtc_ip_handling_policy));
}

void WebContentsWrapper::SetWebRtcIpHandlingPolicy(std::string policy) {
  // Compares by name and stops when nothing would change, which spares the renderer a needless
  // sync.
  if (!web_contents_ || policy == GetWebRtcIpHandlingPolicy()) {
    return;
  }
  web_contents_->GetMutableRendererPrefs()->webrtc_ip_handling_policy =
      content::WebRtcIpHandlingPolicyFromString(policy);
  // The preference is changed on the browser side first; the sync is what passes it on, so it must
  // come last.
  web_contents_->SyncRendererPrefs();
}

v8::Local<v8::Value> WebContentsWrapper::GetWebRtcUdpPortRange(
    v8::Isolate* isolate) {
  ScriptDictionary range = ScriptDictionary::CreateEmpty(isolate);
  const content::RendererPreferences* prefs =
      web_contents_ ? web_contents_->GetMutableRendererPrefs() : nullptr;
  // With the contents gone both ends read 0, so script still gets an object with both keys.
  range.Set(names::kMinPortKey, prefs ? prefs->webrtc_udp_min_port : 0);
  range.Set(names::kMaxPortKey, prefs ? prefs->webrtc_udp_max_port : 0);
  return range.GetHandle();
}

// Checks run in a fixed order, type, then bounds, then order, and the first failure picks the
// error. They come before the test for live contents, so a bad range is reported even when there
// is nothing left to change.
void WebContentsWrapper::SetWebRtcUdpPortRange(v8::Isolate* isolate,
                                               v8::Local<v8::Value> range) {
  JsErrorRaiser errors(isolate);
  std::optional<double> min;
  std::optional<double> max;
  if (range->IsObject()) {
    min = ReadPort(isolate, range.As<v8::Object>(), names::kMinPortKey);
    // The second key is read only if the first was good, so a getter on it does not run for a
    // range already refused.
    max = min ? ReadPort(isolate, range.As<v8::Object>(), names::kMaxPortKey)
              : std::nullopt;
  }
  if (!min || !max) {
    errors.RaiseError(names::kPortRangeTypeError);
    return;
  }
  // Zero is allowed as a lower end only together with a zero upper end: 0 to 0 passes, 0 to 5000
  // does not. The lower end needs no upper limit of its own, since the order check below covers
  // it: 70000 to 8000 fails there.
  if ((*min == 0 && *max != 0) || *max >= 65536) {
    errors.RaiseError(names::kPortRangeBoundsError);
    return;
  }
  if (*min > *max) {
    errors.RaiseError(names::kPortRangeOrderError);
    return;
  }
  if (!web_contents_) {
    return;
  }
  content::RendererPreferences* prefs =
      web_contents_->GetMutableRendererPrefs();
  // Lossless by now: both numbers are whole and lie between 0 and 65535.
  const auto lowest = static_cast<uint16_t>(*min);
  const auto highest = static_cast<uint16_t>(*max);
  // An unchanged range ends here without a sync to the renderer.
  if (prefs->webrtc_udp_min_port == lowest &&
      prefs->webrtc_udp_max_port == highest) {
    return;
  }
  prefs->webrtc_udp_min_port = lowest;
  prefs->webrtc_udp_max_port = highest;
  web_contents_->SyncRendererPrefs();
}

// The flag lives in the contents' preferences holder, so without contents or a holder the call is
// dropped and not remembered.
void WebContentsWrapper::SetIgnoreMenuShortcuts(bool ignore) {
  if (WebPreferencesHolder* holder =
          web_contents_ ? WebPreferencesHolder::FromWebContents(web_contents_)
                        : nullptr) {
    holder->set_ignores_menu_shortcuts(ignore);
  }
}

void WebContentsWrapper::EnableDeviceEmulation(
    blink::DeviceEmulationParams params) {
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  // An adopted contents is emulated by whoever made it.
  if (kind_ == Kind::kExisting || !main || !main->GetView()) {
    return;
  }
  // An empty view size keeps the real one.
  web_contents_->SetEmulatedViewSize(
      params.view_size.IsEmpty() ? std::nullopt
                                 : std::optional<gfx::Size>(params.view_size));
  web_contents_->SetEmulatedScreen(
      params.device_scale_factor,
      params.screen_type == blink::DeviceEmulationParams::ScreenType::kMobile);
  web_contents_->SetEmulatedScreenGeometry(params.screen_size,
                                           params.view_position, params.scale);
}

void WebContentsWrapper::DisableDeviceEmulation() {
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  // The same conditions as for enabling, so adopted contents are left alone here as well.
  if (kind_ == Kind::kExisting || !main || !main->GetView()) {
    return;
  }
  web_contents_->SetEmulatedViewSize(std::nullopt);
  web_contents_->SetEmulatedScreen(0, false);
  web_contents_->SetEmulatedScreenGeometry(gfx::Size(), std::nullopt, 1);
}

void WebContentsWrapper::SetAudioMuted(bool muted) {
  // Not stored in the wrapper: without contents the request is simply lost.
  if (web_contents_) {
    web_contents_->SetAudioMuted(muted);
  }
}

bool WebContentsWrapper::IsAudioMuted() {
  return web_contents_ && web_contents_->IsAudioMuted();
}

bool WebContentsWrapper::IsCurrentlyAudible() {
  return web_contents_ && web_contents_->IsCurrentlyAudible();
}

}  // namespace vireo
