#ifndef SRC_API_APP_TEST_CERTIFICATE_QUESTION_CONTROLS_H_
#define SRC_API_APP_TEST_CERTIFICATE_QUESTION_CONTROLS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

// Adds to `exports` the controls that ask the browser client a page's
// certificate questions as a load would, and the frame request the
// application object forwards: `askCertificateError`,
// `askClientCertificate`, `forwardFrameRequest`. Test builds only.
void AddCertificateQuestionControls(v8::Isolate* isolate,
                                    v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_API_APP_TEST_CERTIFICATE_QUESTION_CONTROLS_H_
