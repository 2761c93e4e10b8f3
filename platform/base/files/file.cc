/*
 * Owns one POSIX descriptor: opens it from a path and a set of flags, moves bytes through it with
 * retries, and maps errno values to File::Error codes. Initialize() checks the path and the flags,
 * has OpenFlags() translate them, and records either the descriptor or the reason for failure, so
 * callers look at IsValid() before any I/O. The I/O methods CHECK that the descriptor is valid
 * instead of returning an error. Moves go through TakePlatformFile(), which leaves the source
 * invalid, so two File objects do not close the same descriptor.
 */
#include "platform/base/files/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/base/check.h"

namespace base {

namespace {

// FLAG_OPEN adds nothing here, since a plain open() already fails on an absent file.
// FLAG_OPEN_ALWAYS | FLAG_READ | FLAG_WRITE, for example, becomes O_CLOEXEC | O_CREAT | O_RDWR.
int OpenFlags(uint32_t flags) {
  int open_flags = O_CLOEXEC;
  if (flags & File::FLAG_CREATE) {
    // O_EXCL makes open() fail with EEXIST when the path is there; O_CREAT alone would open the
    // existing file.
    open_flags |= O_CREAT | O_EXCL;
  }
  if (flags & File::FLAG_OPEN_ALWAYS) {
    open_flags |= O_CREAT;
  }
  if (flags & File::FLAG_CREATE_ALWAYS) {
    open_flags |= O_CREAT | O_TRUNC;
  }
  if (flags & File::FLAG_OPEN_TRUNCATED) {
    open_flags |= O_TRUNC;
  }
  bool read = flags & File::FLAG_READ;
  // FLAG_APPEND brings write access with it, so it works without FLAG_WRITE.
  bool write = flags & (File::FLAG_WRITE | File::FLAG_APPEND);
  if (read && write) {
    open_flags |= O_RDWR;
  } else if (write) {
    open_flags |= O_WRONLY;
  } else {
    open_flags |= O_RDONLY;
  }
  if (flags & File::FLAG_APPEND) {
    open_flags |= O_APPEND;
  }
  return open_flags;
}

}  // namespace

File::File() = default;

File::File(const FilePath& path, uint32_t flags) {
  Initialize(path, flags);
}

File::File(PlatformFile platform_file)
    : file_(platform_file),
      error_details_(platform_file == kInvalidPlatformFile ? FILE_ERROR_FAILED
                                                           : FILE_OK) {}

File::File(Error error_details) : error_details_(error_details) {}

File::File(File&& other) noexcept
    : file_(other.TakePlatformFile()),
      error_details_(other.error_details_),
      created_(other.created_),
      append_(other.append_) {}

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a File to itself would close its descriptor and then take back an
  // invalid one.
  if (this != &other) {
    Close();
    file_ = other.TakePlatformFile();
    error_details_ = other.error_details_;
    created_ = other.created_;
    append_ = other.append_;
  }
  return *this;
}

File::~File() {
  Close();
}

void File::Initialize(const FilePath& path, uint32_t flags) {
  Close();
  // A path that climbs with ".." is refused, as the engine's file layer
  // does everywhere.
  if (path.ReferencesParent()) {
    error_details_ = FILE_ERROR_ACCESS_DENIED;
    return;
  }
  uint32_t open_modes = flags & (FLAG_OPEN | FLAG_CREATE | FLAG_OPEN_ALWAYS |
                                 FLAG_CREATE_ALWAYS | FLAG_OPEN_TRUNCATED);
  // Exactly one way of opening.
  if (open_modes == 0 || (open_modes & (open_modes - 1)) != 0) {
    // The test clears the lowest set bit and expects zero. FLAG_OPEN | FLAG_CREATE is 3, and 3 & 2
    // is 2, so it ends here; FLAG_CREATE_ALWAYS alone is 8, and 8 & 7 is 0.
    error_details_ = FILE_ERROR_INVALID_OPERATION;
    return;
  }
  int open_flags = OpenFlags(flags);
  // Has to come before open(): O_CREAT does not tell whether it made the file, and afterwards the
  // file is there either way.
  bool existed = access(path.value().c_str(), F_OK) == 0;
  int fd;
  do {
    // The mode matters when open() creates the file: read and write for the owner, less the umask.
    fd = open(path.value().c_str(), open_flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_details_ = OSErrorToFileError(errno);
    return;
  }
  file_ = fd;
  error_details_ = FILE_OK;
  append_ = flags & FLAG_APPEND;
  created_ = (flags & (FLAG_CREATE | FLAG_CREATE_ALWAYS)) ||
             ((flags & FLAG_OPEN_ALWAYS) && !existed);
}

PlatformFile File::TakePlatformFile() {
  return std::exchange(file_, kInvalidPlatformFile);
}

void File::Close() {
  if (!IsValid()) {
    return;
  }
  // Retrying close after EINTR could close a descriptor reused elsewhere.
  close(std::exchange(file_, kInvalidPlatformFile));
}

// pread() leaves the descriptor's own position alone. Asking for 10 bytes at offset 4 of an 8-byte
// file gets 4 bytes, then 0, and returns 4. An error gives -1 even when earlier passes have read
// something.
int File::Read(int64_t offset, char* data, int size) {
  CHECK(IsValid());
  if (size < 0 || offset < 0) {
    return -1;
  }
  int total = 0;
  while (total < size) {
    ssize_t result = pread(file_, data + total, size - total, offset + total);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      return -1;
    }
    if (result == 0) {
      break;
    }
    total += static_cast<int>(result);
  }
  return total;
}

int File::ReadAtCurrentPos(char* data, int size) {
  CHECK(IsValid());
  if (size < 0) {
    return -1;
  }
  int total = 0;
  while (total < size) {
    ssize_t result = read(file_, data + total, size - total);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0) {
      return -1;
    }
    if (result == 0) {
      break;
    }
    total += static_cast<int>(result);
  }
  return total;
}

// An error after some bytes are out returns that smaller count, not -1, so a caller has to compare
// the result with `size` to know that everything was written.
int File::Write(int64_t offset, const char* data, int size) {
  CHECK(IsValid());
  // pwrite ignores the offset for O_APPEND descriptors on Linux anyway.
  if (append_) {
    return WriteAtCurrentPos(data, size);
  }
  if (size < 0 || offset < 0) {
    return -1;
  }
  int total = 0;
  while (total < size) {
    ssize_t result = pwrite(file_, data + total, size - total, offset + total);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    // A zero result ends the loop as well, since repeating a write that makes no progress could go
    // on forever.
    if (result <= 0) {
      return total > 0 ? total : -1;
    }
    total += static_cast<int>(result);
  }
  return total;
}

int File::WriteAtCurrentPos(const char* data, int size) {
  CHECK(IsValid());
  if (size < 0) {
    return -1;
  }
  int total = 0;
  while (total < size) {
    ssize_t result = write(file_, data + total, size - total);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      return total > 0 ? total : -1;
    }
    total += static_cast<int>(result);
  }
  return total;
}

int64_t File::Seek(Whence whence, int64_t offset) {
  CHECK(IsValid());
  static_assert(FROM_BEGIN == SEEK_SET && FROM_CURRENT == SEEK_CUR &&
                FROM_END == SEEK_END);
  return lseek(file_, offset, static_cast<int>(whence));
}

int64_t File::GetLength() const {
  CHECK(IsValid());
  struct stat info;
  if (fstat(file_, &info) != 0) {
    return -1;
  }
  return info.st_size;
}

// ftruncate() works both ways: a shorter length cuts the file, a longer one fills the gap with
// zero bytes. The current position does not move.
bool File::SetLength(int64_t length) {
  CHECK(IsValid());
  return ftruncate(file_, length) == 0;
}

bool File::Flush() {
  CHECK(IsValid());
  // fdatasync() waits for the data but may leave out metadata, such as times, that reading it back
  // does not need.
  return fdatasync(file_) == 0;
}

// static
File::Error File::OSErrorToFileError(int saved_errno) {
  // The caller passes errno in because a call made in between may overwrite it. A code not listed,
  // such as EINVAL, becomes FILE_ERROR_FAILED.
  switch (saved_errno) {
    case EACCES:
    case EISDIR:
    case EROFS:
    case EPERM:
      return FILE_ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
      return FILE_ERROR_IN_USE;
    case EEXIST:
      return FILE_ERROR_EXISTS;
    case EIO:
      return FILE_ERROR_IO;
    case ENOENT:
      return FILE_ERROR_NOT_FOUND;
    case ENFILE:
    case EMFILE:
      return FILE_ERROR_TOO_MANY_OPENED;
    case ENOMEM:
      return FILE_ERROR_NO_MEMORY;
    case ENOSPC:
      return FILE_ERROR_NO_SPACE;
    case ENOTDIR:
      return FILE_ERROR_NOT_A_DIRECTORY;
    case ENOTEMPTY:
      return FILE_ERROR_NOT_EMPTY;
    default:
      return FILE_ERROR_FAILED;
  }
}

// static
std::string File::ErrorToString(Error error) {
  // There is no default label, so a compiler that checks enum switches can point out a new value
  // missing here. FILE_ERROR_MAX and numbers outside the enum reach the return at the end.
  switch (error) {
    case FILE_OK:
      return "FILE_OK";
    case FILE_ERROR_FAILED:
      return "FILE_ERROR_FAILED";
    case FILE_ERROR_IN_USE:
      return "FILE_ERROR_IN_USE";
    case FILE_ERROR_EXISTS:
      return "FILE_ERROR_EXISTS";
    case FILE_ERROR_NOT_FOUND:
      return "FILE_ERROR_NOT_FOUND";
    case FILE_ERROR_ACCESS_DENIED:
      return "FILE_ERROR_ACCESS_DENIED";
    case FILE_ERROR_TOO_MANY_OPENED:
      return "FILE_ERROR_TOO_MANY_OPENED";
    case FILE_ERROR_NO_MEMORY:
      return "FILE_ERROR_NO_MEMORY";
    case FILE_ERROR_NO_SPACE:
      return "FILE_ERROR_NO_SPACE";
    case FILE_ERROR_NOT_A_DIRECTORY:
      return "FILE_ERROR_NOT_A_DIRECTORY";
    case FILE_ERROR_INVALID_OPERATION:
      return "FILE_ERROR_INVALID_OPERATION";
    case FILE_ERROR_SECURITY:
      return "FILE_ERROR_SECURITY";
    case FILE_ERROR_ABORT:
      return "FILE_ERROR_ABORT";
    case FILE_ERROR_NOT_A_FILE:
      return "FILE_ERROR_NOT_A_FILE";
    case FILE_ERROR_NOT_EMPTY:
      return "FILE_ERROR_NOT_EMPTY";
    case FILE_ERROR_INVALID_URL:
      return "FILE_ERROR_INVALID_URL";
    case FILE_ERROR_IO:
      return "FILE_ERROR_IO";
    case FILE_ERROR_MAX:
      break;
  }
  return "FILE_ERROR_UNKNOWN";
}

}  // namespace base
