#ifndef SRC_COMMON_ARCHIVE_ARCHIVE_PICKLE_H_
#define SRC_COMMON_ARCHIVE_ARCHIVE_PICKLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vireo {

// An archive starts with two pickles: one holding the size N of the next,
// and one of N bytes holding the header text. A pickle is a 32-bit payload
// size followed by the payload, its fields aligned to 4 bytes.
inline constexpr size_t kArchiveSizePickleLength = 8;

// Reads N from the first pickle. False when the bytes are no such pickle.
bool ReadArchiveSizePickle(std::string_view pickle, uint32_t* header_size);
// Reads the header text from the second pickle; `text` points into
// `pickle`. False when the payload size or the string does not fit.
bool ReadArchiveHeaderPickle(std::string_view pickle, std::string_view* text);

}  // namespace vireo

#endif  // SRC_COMMON_ARCHIVE_ARCHIVE_PICKLE_H_
