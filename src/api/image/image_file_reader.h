#ifndef SRC_API_IMAGE_IMAGE_FILE_READER_H_
#define SRC_API_IMAGE_IMAGE_FILE_READER_H_

#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// Reads the whole file at `path` into `contents`; false when it cannot be
// read. Images load every file through this one function, so paths inside
// a packed application archive are served here once the archive reader
// takes over this read; for now it reads plain files. Blocks.
bool ReadImageFileBytes(const base::FilePath& path, std::string* contents);

}  // namespace vireo

#endif  // SRC_API_IMAGE_IMAGE_FILE_READER_H_
