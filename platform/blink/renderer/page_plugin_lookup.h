#ifndef PLATFORM_BLINK_RENDERER_PAGE_PLUGIN_LOOKUP_H_
#define PLATFORM_BLINK_RENDERER_PAGE_PLUGIN_LOOKUP_H_

namespace blink {

class WebLocalFrame;

// Gives the frame's current document its plugin lookups: an embed or
// object element asks the frame's plugin-lookup client which plugin, if
// any, shows its content (plugin-elements.js).
void WatchPluginLookups(WebLocalFrame* frame);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_PLUGIN_LOOKUP_H_
