#ifndef PLATFORM_BLINK_RENDERER_PAGE_PERFORMANCE_TIMELINE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_PERFORMANCE_TIMELINE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/blink/public/common/loader/resource_timing.h"

namespace network {
class SimpleURLLoader;
}

namespace blink {

class WebLocalFrame;

// The window's timeline as its worlds and its loaders see it: each world's
// PerformanceObserver, the document's own load (from the browser's facts)
// and each subresource's.

// Installs `PerformanceObserver` and its entry list in a world.
void InstallPerformanceTimeline(v8::Local<v8::Context> context);

// The document just made hears how the browser loaded it: `line` is the
// facts' timing line (see WebContentsImpl's commit).
void InstallNavigationTiming(WebLocalFrame* frame, const std::string& line);

// The facts as the timeline's scripts read them, times less `shift`.
v8::Local<v8::Object> ResourceTimingFactsToV8(v8::Local<v8::Context> context,
                                              const ResourceTimingFacts& facts,
                                              double shift = 0);

// A subresource's load ended (with a response): its entry of
// `initiator_type` joins the frame's timeline, its detail zeroed unless
// its origin allows the document's.
void ReportResourceTiming(WebLocalFrame* frame,
                          const char* initiator_type,
                          const network::SimpleURLLoader& loader);

// Child frame `index` of `parent` loaded; `element` is its iframe in the
// parent's main world. Only its first load counts.
void ReportChildFrameTiming(WebLocalFrame* parent,
                            size_t index,
                            v8::Local<v8::Value> element);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_PERFORMANCE_TIMELINE_H_
