#ifndef PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_
#define PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_

namespace blink {

class WebLocalFrame;

// From now on, a referrer meta element a script adds to the frame's
// document (or changes) sets the policy of the frame's later requests, as
// a parsed one does. For the frame's current document only.
void WatchReferrerMeta(WebLocalFrame* frame);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_
