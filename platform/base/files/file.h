#ifndef PLATFORM_BASE_FILES_FILE_H_
#define PLATFORM_BASE_FILES_FILE_H_

#include <cstdint>
#include <string>

#include "platform/base/files/file_path.h"

namespace base {

using PlatformFile = int;
inline constexpr PlatformFile kInvalidPlatformFile = -1;

// An open file descriptor with position-independent and positional reads
// and writes. Move-only; closes the descriptor when destroyed. Blocking: use
// it where blocking is allowed. Not thread-safe.
class File {
 public:
  // One of OPEN, CREATE, OPEN_ALWAYS, CREATE_ALWAYS and OPEN_TRUNCATED, with
  // READ, WRITE or APPEND.
  enum Flags : uint32_t {
    FLAG_OPEN = 1 << 0,            // Fails if absent.
    FLAG_CREATE = 1 << 1,          // Fails if present.
    FLAG_OPEN_ALWAYS = 1 << 2,     // Creates if absent.
    FLAG_CREATE_ALWAYS = 1 << 3,   // Creates, or truncates what is there.
    FLAG_OPEN_TRUNCATED = 1 << 4,  // Fails if absent; truncates.
    FLAG_READ = 1 << 5,
    FLAG_WRITE = 1 << 6,
    FLAG_APPEND = 1 << 7,
  };

  enum Error {
    FILE_OK = 0,
    FILE_ERROR_FAILED = -1,
    FILE_ERROR_IN_USE = -2,
    FILE_ERROR_EXISTS = -3,
    FILE_ERROR_NOT_FOUND = -4,
    FILE_ERROR_ACCESS_DENIED = -5,
    FILE_ERROR_TOO_MANY_OPENED = -6,
    FILE_ERROR_NO_MEMORY = -7,
    FILE_ERROR_NO_SPACE = -8,
    FILE_ERROR_NOT_A_DIRECTORY = -9,
    FILE_ERROR_INVALID_OPERATION = -10,
    FILE_ERROR_SECURITY = -11,
    FILE_ERROR_ABORT = -12,
    FILE_ERROR_NOT_A_FILE = -13,
    FILE_ERROR_NOT_EMPTY = -14,
    FILE_ERROR_INVALID_URL = -15,
    FILE_ERROR_IO = -16,
    FILE_ERROR_MAX = -17,
  };

  enum Whence {
    FROM_BEGIN = 0,
    FROM_CURRENT = 1,
    FROM_END = 2,
  };

  File();
  // Opens `path`; check `IsValid()` and `error_details()` afterwards.
  File(const FilePath& path, uint32_t flags);
  // Takes ownership of `platform_file`.
  explicit File(PlatformFile platform_file);
  // An invalid file that remembers why.
  explicit File(Error error_details);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  void Initialize(const FilePath& path, uint32_t flags);

  bool IsValid() const { return file_ != kInvalidPlatformFile; }
  Error error_details() const { return error_details_; }
  // Whether opening created the file.
  bool created() const { return created_; }

  PlatformFile GetPlatformFile() const { return file_; }
  // Hands the descriptor over; this object becomes invalid.
  PlatformFile TakePlatformFile();
  void Close();

  // Reads up to `size` bytes at `offset`, retrying short reads until `size`
  // or end of file. Returns the bytes read, or -1 on error.
  int Read(int64_t offset, char* data, int size);
  int ReadAtCurrentPos(char* data, int size);
  // Writes all `size` bytes unless an error stops it. Returns the bytes
  // written, or -1 on error. With FLAG_APPEND every write goes to the end.
  int Write(int64_t offset, const char* data, int size);
  int WriteAtCurrentPos(const char* data, int size);

  // The new position, or -1.
  int64_t Seek(Whence whence, int64_t offset);
  // The size in bytes, or -1.
  int64_t GetLength() const;
  bool SetLength(int64_t length);
  bool Flush();

  static Error OSErrorToFileError(int saved_errno);
  static std::string ErrorToString(Error error);

 private:
  PlatformFile file_ = kInvalidPlatformFile;
  Error error_details_ = FILE_ERROR_FAILED;
  bool created_ = false;
  bool append_ = false;
};

}  // namespace base

#endif  // PLATFORM_BASE_FILES_FILE_H_
