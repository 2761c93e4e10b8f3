#ifndef SRC_COMMON_FILE_REPLACEMENT_H_
#define SRC_COMMON_FILE_REPLACEMENT_H_

#include <string>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"

namespace vireo {

// Writes a file the user named under a temporary name beside it, and moves
// it over the named path only once whole: a full or read-only disk leaves
// nothing at the path (and a file already there as it was). A path that is
// no regular file (a device, a pipe) is written in place. Blocking; lives on
// one thread. Without `Commit`, the temporary file goes with the object.
class FileReplacement {
 public:
  explicit FileReplacement(base::FilePath path);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Makes the file to write; false, with the reason kept, when it cannot be
  // made.
  bool Open();
  // The file to write, valid after `Open` until taken.
  base::File& file() { return file_; }
  // Keeps the system's error number of a failed write as the reason, unless
  // an earlier failure gave one.
  void SetWriteError(int os_error);
  // Closes the file and moves it over the path; false, with the reason
  // kept, when a write failed or the move fails (nothing is left then).
  bool Commit();

  const base::FilePath& path() const { return path_; }
  // The system's error number of the first failure; 0 when none.
  int os_error() const { return os_error_; }
  // "<path>: <the system's reason>" of the first failure.
  std::string ErrorText() const;

 private:
  void RemoveTemporary();

  const base::FilePath path_;
  base::FilePath temporary_;  // Empty when writing in place.
  base::File file_;
  int os_error_ = 0;
  bool committed_ = false;
};

}  // namespace vireo

#endif  // SRC_COMMON_FILE_REPLACEMENT_H_
