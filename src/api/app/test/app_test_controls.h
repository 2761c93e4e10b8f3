#ifndef SRC_API_APP_TEST_APP_TEST_CONTROLS_H_
#define SRC_API_APP_TEST_APP_TEST_CONTROLS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

// Registers the "app_testing" linked binding: controls through which
// script-level tests inject the engine's child-process and GPU notices and
// read what the application object recorded. Test builds only.
void RegisterAppTestControls();

// Adds to `exports` the controls that ask the browser client a page's
// certificate questions as a load would, and the frame request the
// application object forwards: `askCertificateError`,
// `askClientCertificate`, `forwardFrameRequest`.
void AddCertificateQuestionControls(v8::Isolate* isolate,
                                    v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_API_APP_TEST_APP_TEST_CONTROLS_H_
