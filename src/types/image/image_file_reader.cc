#include "src/types/image/image_file_reader.h"

#include "src/common/archive/archive_registry.h"

namespace vireo {

bool ReadImageFileBytes(const base::FilePath& path, std::string* contents) {
  // Images of a packed application are read from its archive.
  return ReadFileThroughArchive(path, contents);
}

}  // namespace vireo
