/*
 * Serves a range of one archive entry as a data source, hashing it block by block. Read turns a
 * stream offset into a position in the entry, has LoadBlock bring the surrounding block into a
 * one-block cache, and copies from that cache alone. SetStreamRange moves the window that
 * GetLength and Read work in, while block numbers still count from the start of the entry.
 */
#include "src/net/archive_block_validator.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "src/common/archive/archive_names.h"

namespace vireo {

// The block size is taken from the integrity_ member because the parameter has been moved from by
// then, so integrity_ must stay declared before block_size_.
ArchiveBlockValidator::ArchiveBlockValidator(base::File file,
                                             uint64_t entry_offset,
                                             uint64_t entry_size,
                                             ArchiveIntegrity integrity)
    : file_(std::move(file)),
      entry_offset_(entry_offset),
      entry_size_(entry_size),
      integrity_(std::move(integrity)),
      block_size_(static_cast<uint64_t>(integrity_.block_size)),
      stream_length_(entry_size) {
  CHECK(integrity_.block_size > 0);
}

ArchiveBlockValidator::~ArchiveBlockValidator() = default;

void ArchiveBlockValidator::SetStreamRange(uint64_t first, uint64_t length) {
  // Clipping by subtraction keeps first + length from overflowing: in a 100-byte entry, first 80
  // with length 50 leaves 20 bytes, and first 200 leaves none.
  stream_first_ = std::min(first, entry_size_);
  stream_length_ = std::min(length, entry_size_ - stream_first_);
}

uint64_t ArchiveBlockValidator::GetLength() const {
  return stream_length_;
}

mojo::DataSource::ReadResult ArchiveBlockValidator::Read(uint64_t offset,
                                                         char* buffer,
                                                         size_t size) {
  ReadResult result;
  // With 4-byte blocks, reading 4 bytes at offset 3 takes one byte from block 0, then three from
  // block 1.
  while (result.bytes_read < size) {
    const uint64_t done = offset + result.bytes_read;
    if (done >= stream_length_) {
      break;
    }
    const uint64_t position = stream_first_ + done;
    const uint64_t index = position / block_size_;
    if (!LoadBlock(index, &result.result)) {
      // What was read and checked before the failure still goes out.
      if (result.bytes_read > 0) {
        result.result = mojo::MOJO_RESULT_OK;
      }
      break;
    }
    const uint64_t in_block = position - index * block_size_;
    const uint64_t take =
        std::min<uint64_t>({size - result.bytes_read, block_.size() - in_block,
                            stream_length_ - done});
    std::memcpy(buffer + result.bytes_read, block_.data() + in_block, take);
    result.bytes_read += take;
  }
  return result;
}

bool ArchiveBlockValidator::LoadBlock(uint64_t index,
                                      mojo::MojoResult* result) {
  if (index == loaded_block_) {
    return true;
  }
  if (!file_.IsValid()) {
    *result = mojo::FileDataSource::ConvertFileErrorToMojoResult(
        file_.error_details());
    return false;
  }
  if (index >= integrity_.block_hashes.size()) {
    LOG(FATAL) << archive_names::kBlockUncoveredMessage << index
               << archive_names::kBlockMessageEnd;
  }
  const uint64_t start = index * block_size_;
  // The last block may be short: a 10-byte entry in 4-byte blocks ends with 2 bytes in block 2.
  // Read asks only for positions inside the entry, so the subtraction cannot wrap.
  const uint64_t length = std::min(block_size_, entry_size_ - start);
  // A block that does not match must not stay readable from a former load.
  loaded_block_ = UINT64_MAX;
  block_.resize(length);
  uint64_t filled = 0;
  // One read may return fewer bytes than asked for, hence the loop.
  while (filled < length) {
    const int wanted = static_cast<int>(
        std::min<uint64_t>(length - filled, std::numeric_limits<int>::max()));
    const int read =
        file_.Read(static_cast<int64_t>(entry_offset_ + start + filled),
                   block_.data() + filled, wanted);
    if (read < 0) {
      *result = mojo::FileDataSource::ConvertFileErrorToMojoResult(
          base::File::OSErrorToFileError(errno));
      return false;
    }
    if (read == 0) {
      // The archive ends inside a block its header lists.
      LOG(FATAL) << archive_names::kBlockCutShortMessage << index
                 << archive_names::kBlockMessageEnd;
    }
    filled += static_cast<uint64_t>(read);
  }
  if (Sha256Hex(block_) != integrity_.block_hashes[index]) {
    LOG(FATAL) << archive_names::kBlockMismatchMessage << index
               << archive_names::kBlockMessageEnd;
  }
  // Set only once the hash has matched, so after a failed read the next call loads the block
  // again.
  loaded_block_ = index;
  return true;
}

}  // namespace vireo
