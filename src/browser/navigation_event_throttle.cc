/*
 * Turns navigation checks into script events and cancels the navigation when a listener prevents
 * one. All throttles share one process-wide emitter, looked up at each event. A starting request
 * raises events only when the page started it, while a redirect skips that test. With no emitter,
 * or no answer from it, the navigation proceeds.
 */
#include "src/browser/navigation_event_throttle.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/web_contents.h"

namespace vireo {
namespace {

NavigationEventThrottle::Emitter& GetEmitter() {
  static base::NoDestructor<NavigationEventThrottle::Emitter> emitter;
  return *emitter;
}

// The engine's core transitions a page can cause: link, automatic and
// manual sub-frame, form submission.
bool IsWebTriggerable(uint32_t transition) {
  // The low byte holds the core type and higher bits hold qualifiers, so 0x10000007 is tested as 7
  // and gives true, while 1 gives false.
  switch (transition & 0xFF) {
    case 0:
    case 3:
    case 4:
    case 7:
      return true;
    default:
      return false;
  }
}

// Whether the page, not the embedder, started the navigation.
bool StartedByPage(content::NavigationHandle* navigation) {
  if (navigation->IsRendererInitiated()) {
    return true;
  }
  content::NavigationEntry* entry = navigation->GetNavigationEntry();
  // Without an entry the type falls back to 1, which IsWebTriggerable rejects, so the navigation
  // counts as not started by the page.
  const uint32_t transition = entry ? entry->GetTransitionType() : 1;
  return IsWebTriggerable(transition) &&
         navigation->GetWebContents()->GetPrimaryMainFrame() != nullptr;
}

// True when a listener prevented the event; false without a script object.
bool Emit(std::string_view event_name, content::NavigationHandle* navigation) {
  CHECK(navigation && navigation->GetWebContents());
  const NavigationEventThrottle::Emitter& emitter = GetEmitter();
  if (!emitter) {
    return false;
  }
  return emitter.Run(event_name, navigation).value_or(false);
}

}  // namespace

// static
void NavigationEventThrottle::SetEmitter(Emitter emitter) {
  GetEmitter() = std::move(emitter);
}

NavigationEventThrottle::NavigationEventThrottle(
    content::NavigationHandle* navigation)
    : content::NavigationThrottle(navigation) {}

NavigationEventThrottle::~NavigationEventThrottle() = default;

content::NavigationThrottle::ThrottleCheckResult
NavigationEventThrottle::WillStartRequest() {
  content::NavigationHandle* navigation = navigation_handle();
  CHECK(navigation && navigation->GetWebContents());
  if (!StartedByPage(navigation)) {
    return PROCEED;
  }
  if (Emit(kWillFrameNavigateEvent, navigation)) {
    return CANCEL;
  }
  // Reached only when no listener prevented the frame event, so a main-frame navigation can raise
  // two events and a sub-frame one at most one.
  if (navigation->IsInMainFrame() && Emit(kWillNavigateEvent, navigation)) {
    return CANCEL;
  }
  return PROCEED;
}

content::NavigationThrottle::ThrottleCheckResult
NavigationEventThrottle::WillRedirectRequest() {
  return Emit(kWillRedirectEvent, navigation_handle()) ? CANCEL : PROCEED;
}

const char* NavigationEventThrottle::GetNameForLogging() {
  return "NavigationEventThrottle";
}

}  // namespace vireo
