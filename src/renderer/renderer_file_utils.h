#ifndef SRC_RENDERER_RENDERER_FILE_UTILS_H_
#define SRC_RENDERER_RENDERER_FILE_UTILS_H_

namespace vireo {

// The renderer's file-path module: the path behind a file a page's chooser
// gave.
void RegisterRendererFileUtilsModule();

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_FILE_UTILS_H_
