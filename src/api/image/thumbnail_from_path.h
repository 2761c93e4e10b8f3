#ifndef SRC_API_IMAGE_THUMBNAIL_FROM_PATH_H_
#define SRC_API_IMAGE_THUMBNAIL_FROM_PATH_H_

#include <v8-forward.h>

#include "platform/base/files/file_path.h"
#include "platform/ui/gfx/geometry/size.h"

namespace vireo {

// The shell's thumbnail of the file at `path`, at the requested width, as
// a native image. The promise is settled when it is returned: rejected
// with a fixed text at the first step that fails. UI thread.
v8::Local<v8::Promise> CreateThumbnailFromPath(v8::Isolate* isolate,
                                               const base::FilePath& path,
                                               const gfx::Size& size);

}  // namespace vireo

#endif  // SRC_API_IMAGE_THUMBNAIL_FROM_PATH_H_
