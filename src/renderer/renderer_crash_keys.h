#ifndef SRC_RENDERER_RENDERER_CRASH_KEYS_H_
#define SRC_RENDERER_RENDERER_CRASH_KEYS_H_

namespace vireo {

// Registers the renderer crash-key module (renderer processes only): page
// and preload scripts set, clear and list the dynamic crash keys of their
// renderer, as the main script does for the browser.
void RegisterRendererCrashKeyModule();

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_CRASH_KEYS_H_
