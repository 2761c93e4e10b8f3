#ifndef PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_
#define PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_

#include <cstddef>
#include <string>

namespace blink {

class WebLocalFrame;

// From now on, a referrer meta element a script adds to the frame's
// document (or changes) sets the policy of the frame's later requests, as
// a parsed one does. For the frame's current document only.
void WatchReferrerMeta(WebLocalFrame* frame);

// The `referrerpolicy` of the iframe of `frame`'s child frame `index`, as
// a known token (lower case); empty without one.
std::string ChildFrameReferrerPolicy(WebLocalFrame* frame, size_t index);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_REFERRER_META_H_
