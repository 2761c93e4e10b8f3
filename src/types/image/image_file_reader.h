#ifndef SRC_TYPES_IMAGE_IMAGE_FILE_READER_H_
#define SRC_TYPES_IMAGE_IMAGE_FILE_READER_H_

#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// Reads the whole file at `path` into `contents`, from a packed application
// archive when the path passes through one (checked when the archive is);
// false when it cannot be read. Images load every file through this one
// function. Blocks.
bool ReadImageFileBytes(const base::FilePath& path, std::string* contents);

}  // namespace vireo

#endif  // SRC_TYPES_IMAGE_IMAGE_FILE_READER_H_
