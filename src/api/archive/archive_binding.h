#ifndef SRC_API_ARCHIVE_ARCHIVE_BINDING_H_
#define SRC_API_ARCHIVE_ARCHIVE_BINDING_H_

namespace vireo {

// Links the archive module: the archive class through which the runtime's
// bundles read packed archives, and the path splitter. Every process.
void RegisterArchiveModule();

}  // namespace vireo

#endif  // SRC_API_ARCHIVE_ARCHIVE_BINDING_H_
