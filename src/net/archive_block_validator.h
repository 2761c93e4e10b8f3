#ifndef SRC_NET_ARCHIVE_BLOCK_VALIDATOR_H_
#define SRC_NET_ARCHIVE_BLOCK_VALIDATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/files/file.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "src/common/archive/archive_integrity.h"

namespace vireo {

// The bytes of one checked archive entry, handed out a block at a time:
// each block the reads touch is read whole from the file and compared with
// its hash before any byte of it leaves, so nothing unchecked reaches a
// pipe. A block that does not match, that the record does not cover, or
// that cannot be read whole stops the process with a fatal log entry
// naming the block. Used on one sequence at a time.
class ArchiveBlockValidator : public mojo::DataSource {
 public:
  // The entry is `entry_size` bytes of `file` from `entry_offset` on;
  // `integrity` must have a positive block size.
  ArchiveBlockValidator(base::File file,
                        uint64_t entry_offset,
                        uint64_t entry_size,
                        ArchiveIntegrity integrity);
  ArchiveBlockValidator(const ArchiveBlockValidator&) = delete;
  ArchiveBlockValidator& operator=(const ArchiveBlockValidator&) = delete;
  ~ArchiveBlockValidator() override;

  // Serves the entry's bytes [first, first + length) (clipped to the
  // entry); read offsets count from `first`. The whole entry until set.
  void SetStreamRange(uint64_t first, uint64_t length);

  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, char* buffer, size_t size) override;

 private:
  // Makes `block_` block `index`, checked. False (with `*result`) when the
  // file cannot be read.
  bool LoadBlock(uint64_t index, mojo::MojoResult* result);

  base::File file_;
  const uint64_t entry_offset_;
  const uint64_t entry_size_;
  const ArchiveIntegrity integrity_;
  const uint64_t block_size_;
  uint64_t stream_first_ = 0;
  uint64_t stream_length_;
  // The last block checked, and its bytes.
  uint64_t loaded_block_ = UINT64_MAX;
  std::string block_;
};

}  // namespace vireo

#endif  // SRC_NET_ARCHIVE_BLOCK_VALIDATOR_H_
