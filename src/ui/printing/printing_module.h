#ifndef SRC_UI_PRINTING_PRINTING_MODULE_H_
#define SRC_UI_PRINTING_PRINTING_MODULE_H_

namespace vireo {

// Links the printing module (the machine's printer list) into Node.js's
// bindings; browser process, before Node.js starts.
void RegisterPrintingModule();
// Links its test controls (the print backend's answer).
void RegisterPrintingTestingModule();

}  // namespace vireo

#endif  // SRC_UI_PRINTING_PRINTING_MODULE_H_
