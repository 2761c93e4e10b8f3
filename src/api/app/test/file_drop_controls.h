#ifndef SRC_API_APP_TEST_FILE_DROP_CONTROLS_H_
#define SRC_API_APP_TEST_FILE_DROP_CONTROLS_H_

#include <v8.h>

namespace vireo {

// Adds to `exports` `dropFiles(contentsId, x, y, paths)`: the user drops
// the files on the page of that contents at the point. Test builds only.
void AddFileDropControls(v8::Isolate* isolate, v8::Local<v8::Object> exports);

}  // namespace vireo

#endif  // SRC_API_APP_TEST_FILE_DROP_CONTROLS_H_
