#ifndef SRC_API_CLIPBOARD_CLIPBOARD_MODULE_H_
#define SRC_API_CLIPBOARD_CLIPBOARD_MODULE_H_

namespace vireo {

// Links the clipboard module into Node.js's bindings; in every process,
// before Node.js starts.
void RegisterClipboardModule();

}  // namespace vireo

#endif  // SRC_API_CLIPBOARD_CLIPBOARD_MODULE_H_
