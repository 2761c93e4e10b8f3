#ifndef PLATFORM_BLINK_RENDERER_PAGE_EDITING_COMMANDS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_EDITING_COMMANDS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

class WebLocalFrame;

// Gives the frame's current document what its editing commands ask of the
// frame: the user's transient activation, and the clipboard's text written
// through the browser (as `navigator.clipboard.writeText` writes it, with
// the embedder's clipboard setting).
void WatchEditingCommands(WebLocalFrame* frame);

// Puts the clipboard events in front of `document.execCommand`'s copy, cut
// and paste in the world of `context`: copy and cut fire `copy`/`cut` with
// a DataTransfer of the world (a listener's data replaces the selection's
// when it cancels), only within the user's activation; paste from a script
// is refused.
void InstallEditingCommands(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_EDITING_COMMANDS_H_
