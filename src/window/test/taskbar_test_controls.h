#ifndef SRC_WINDOW_TEST_TASKBAR_TEST_CONTROLS_H_
#define SRC_WINDOW_TEST_TASKBAR_TEST_CONTROLS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

// Script controls of the taskbar and the window property store: their
// journals, a failing call. Test builds only.
void FillTaskbarTestExports(v8::Isolate* isolate,
                            v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_WINDOW_TEST_TASKBAR_TEST_CONTROLS_H_
