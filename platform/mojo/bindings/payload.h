#ifndef PLATFORM_MOJO_BINDINGS_PAYLOAD_H_
#define PLATFORM_MOJO_BINDINGS_PAYLOAD_H_

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mojo {

// The handle index that stands for no handle.
inline constexpr uint32_t kInvalidHandleIndex = 0xFFFFFFFF;

// Writes the structure encoding into a message payload: 8-byte aligned
// objects, structures with a (size, version 0) header, arrays with a
// (byte size, count) header, and 64-bit pointers relative to the field.
class PayloadBuilder {
 public:
  explicit PayloadBuilder(std::vector<uint8_t>* buffer) : buffer_(buffer) {}

  // A zeroed object of `size` bytes (rounded up to 8); returns its offset.
  size_t Allocate(size_t size);
  size_t AllocateStruct(uint32_t size);
  size_t AllocateArray(uint32_t element_size, uint32_t count);

  template <typename T>
  void Write(size_t offset, T value) {
    std::memcpy(buffer_->data() + offset, &value, sizeof(T));
  }
  void SetBool(size_t offset, bool value);
  void SetPointer(size_t field_offset, size_t target_offset);

  size_t WriteString(std::string_view text);
  size_t WriteBytes(const uint8_t* data, size_t size);
  // An array of string pointers, each string written after it.
  size_t WriteStringArray(const std::vector<std::string>& strings);
  size_t WriteStringViewArray(const std::vector<std::string_view>& strings);
  size_t WriteUint16Array(const std::u16string& units);

 private:
  // Makes room for `needed` bytes in all.
  void Reserve(size_t needed);

  std::vector<uint8_t>* buffer_;  // Not owned; the message's payload.
};

// Reads a payload the validator has passed; every read is bounds-checked
// all the same, so a reader never goes outside the bytes.
class PayloadReader {
 public:
  explicit PayloadReader(const std::vector<uint8_t>& payload)
      : payload_(payload) {}

  template <typename T>
  T Read(size_t offset) const {
    T value{};
    if (offset <= payload_.size() && payload_.size() - offset >= sizeof(T)) {
      std::memcpy(&value, payload_.data() + offset, sizeof(T));
    }
    return value;
  }
  bool ReadBool(size_t offset) const { return (Read<uint8_t>(offset) & 1); }
  // The object a pointer field points to, or none for a null pointer or one
  // that leaves the payload.
  std::optional<size_t> Follow(size_t field_offset) const;

  bool ReadString(size_t field_offset, std::string* out) const;
  bool ReadBytes(size_t field_offset, std::vector<uint8_t>* out) const;
  bool ReadStringArray(size_t field_offset,
                       std::vector<std::string>* out) const;
  // Views into the payload, valid while it lives: nothing copied.
  bool ReadStringViewArray(size_t field_offset,
                           std::vector<std::string_view>* out) const;
  bool ReadUint16Array(size_t field_offset, std::u16string* out) const;
  bool ReadUint32Array(size_t field_offset, std::vector<uint32_t>* out) const;

 private:
  // The element count of the array at `offset` when its elements of
  // `element_size` bytes fit in the payload.
  std::optional<uint32_t> ArrayCount(size_t offset, size_t element_size) const;

  const std::vector<uint8_t>& payload_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_PAYLOAD_H_
