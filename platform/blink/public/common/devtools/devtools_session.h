#ifndef PLATFORM_BLINK_PUBLIC_COMMON_DEVTOOLS_DEVTOOLS_SESSION_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_DEVTOOLS_DEVTOOLS_SESSION_H_

#include <cstdint>

namespace blink {

// One developer-tools session of a frame's renderer: a plain message pipe
// that the browser hands to the frame under this name. Each message's name
// says what its payload is.
inline constexpr char kDevToolsSessionInterfaceName[] =
    "blink.mojom.DevToolsSession";

// The same for one dedicated worker of the frame: this prefix, then the
// worker's id in the frame.
inline constexpr char kDevToolsWorkerSessionInterfacePrefix[] =
    "blink.mojom.DevToolsSession.Worker.";

// Browser to renderer, first and once: start the session in the frame's
// context group; the payload is the state a session of the same client
// saved before (empty for a new one).
inline constexpr uint32_t kDevToolsSessionConnect = 1;
// Either way: one protocol message as UTF-8 JSON.
inline constexpr uint32_t kDevToolsSessionMessage = 2;
// Renderer to browser, after each command: the session's state, for a
// session that moves to another renderer.
inline constexpr uint32_t kDevToolsSessionState = 3;
// Browser to a frame's renderer: "1" when the dedicated workers its frames
// start from now on hold their first script until a session runs it, "0"
// when they no longer do (the session's own say; any session's "1" holds).
inline constexpr uint32_t kDevToolsSessionWorkersWait = 4;

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_DEVTOOLS_DEVTOOLS_SESSION_H_
