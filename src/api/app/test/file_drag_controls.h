#ifndef SRC_API_APP_TEST_FILE_DRAG_CONTROLS_H_
#define SRC_API_APP_TEST_FILE_DRAG_CONTROLS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

// Adds to `exports` the controls of the windows' drag client: `armDrag`
// (the operation the next drag ends with, 0 cancelling) and `dragRecords`
// (each drag's files, title, icon size, windows and operations). Test
// builds only.
void AddFileDragControls(v8::Isolate* isolate, v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_API_APP_TEST_FILE_DRAG_CONTROLS_H_
