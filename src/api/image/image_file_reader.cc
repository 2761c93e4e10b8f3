/*
 * Passes the read to base::ReadFileToString and returns its result unchanged.
 */
#include "src/api/image/image_file_reader.h"

#include "platform/base/files/file_util.h"

namespace vireo {

bool ReadImageFileBytes(const base::FilePath& path, std::string* contents) {
  return base::ReadFileToString(path, contents);
}

}  // namespace vireo
