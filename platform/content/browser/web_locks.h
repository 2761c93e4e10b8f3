#ifndef PLATFORM_CONTENT_BROWSER_WEB_LOCKS_H_
#define PLATFORM_CONTENT_BROWSER_WEB_LOCKS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace content {

class RenderFrameHost;

// The web locks of each origin of each session (browser context), shared
// by all its documents whatever renderer shows them. A request is known by
// the renderer's id for it within its process; it is held by `frame`'s
// current document, `document` being that document's number. The origin
// is the one the browser committed for the frame, never the renderer's
// word. `items`: "request", the name, "exclusive" or "shared", then
// "ifAvailable" or "steal" or "", then the id of the frame's dedicated
// worker that asks (none for the document); "release" (a held or waiting
// request ends); "query". Answers go back as web-lock window notices.
void OnWebLockEvent(RenderFrameHost* frame,
                    uint32_t document,
                    uint32_t id,
                    const std::vector<std::string>& items);

// A frame's documents (routing id) or a whole renderer went: their
// requests end and what waited for them is granted.
void ForgetWebLocksOfFrame(int process_id, int routing_id);
void ForgetWebLocksOfProcess(int process_id);
// A frame's dedicated worker ended: its requests end.
void ForgetWebLocksOfWorker(int process_id, int routing_id, int worker);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_WEB_LOCKS_H_
