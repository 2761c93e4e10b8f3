/*
 * Appends objects to a growing byte vector and reads them back with bounds checks. On the writing
 * side an object goes at the current end, its offset is returned, and the caller then stores that
 * offset in a pointer field with `SetPointer`. Offsets are used because growth can move the
 * buffer, which would leave raw addresses dangling. On the reading side each array read goes
 * through `Follow` to find the object and `ArrayCount` to bound its elements before any byte is
 * copied or viewed.
 */
#include "platform/mojo/bindings/payload.h"

#include <algorithm>

namespace mojo {

namespace {

// Rounds up to a multiple of 8: 13 gives 16, while 16 and 0 stay as they are.
constexpr size_t Aligned(size_t size) {
  return (size + 7) & ~size_t{7};
}

}  // namespace

void PayloadBuilder::Reserve(size_t needed) {
  if (needed > buffer_->capacity()) {
    // Room for the small fields that usually follow a large array, so that
    // they do not move the array again into a buffer twice its size.
    constexpr size_t kTrailingRoom = 256;
    // Doubling keeps many small appends from reallocating each time: capacity 1000 with 1008
    // needed gives 2000, while an empty buffer needing 16 gets 272.
    buffer_->reserve(std::max(2 * buffer_->capacity(), needed + kTrailingRoom));
  }
}

size_t PayloadBuilder::Allocate(size_t size) {
  size_t offset = buffer_->size();
  Reserve(offset + Aligned(size));
  // Zero fill covers the padding too, and leaves a pointer field that is never set reading as
  // null.
  buffer_->resize(offset + Aligned(size), 0);
  return offset;
}

size_t PayloadBuilder::AllocateStruct(uint32_t size) {
  size_t offset = Allocate(size);
  // The header holds the unrounded size: a 20-byte structure occupies 24 bytes but records 20.
  Write<uint32_t>(offset, size);
  Write<uint32_t>(offset + 4, 0);
  return offset;
}

size_t PayloadBuilder::AllocateArray(uint32_t element_size, uint32_t count) {
  uint32_t bytes = 8 + element_size * count;
  size_t offset = Allocate(bytes);
  Write<uint32_t>(offset, bytes);
  Write<uint32_t>(offset + 4, count);
  return offset;
}

void PayloadBuilder::SetBool(size_t offset, bool value) {
  uint8_t byte = (*buffer_)[offset];
  (*buffer_)[offset] = value ? (byte | 1) : (byte & ~1);
}

void PayloadBuilder::SetPointer(size_t field_offset, size_t target_offset) {
  // The target has to lie after the field, as objects appended later do: a field at 24 and a
  // target at 40 store 16. Zero is kept for null.
  Write<uint64_t>(field_offset, target_offset - field_offset);
}

size_t PayloadBuilder::WriteString(std::string_view text) {
  return WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// `data` must not point into this payload, since growing it may move the bytes. Three bytes record
// a size of 11 and a count of 3, then take 5 bytes of padding to fill 16.
size_t PayloadBuilder::WriteBytes(const uint8_t* data, size_t size) {
  // As `AllocateArray(1, size)` lays it out, but the bytes are copied in
  // rather than zeroed first and then copied.
  size_t offset = buffer_->size();
  Reserve(offset + Aligned(8 + size));
  buffer_->resize(offset + 8, 0);
  Write<uint32_t>(offset, static_cast<uint32_t>(8 + size));
  Write<uint32_t>(offset + 4, static_cast<uint32_t>(size));
  buffer_->insert(buffer_->end(), data, data + size);
  buffer_->resize(offset + Aligned(8 + size), 0);
  return offset;
}

size_t PayloadBuilder::WriteStringArray(
    const std::vector<std::string>& strings) {
  size_t array = AllocateArray(8, static_cast<uint32_t>(strings.size()));
  for (size_t i = 0; i < strings.size(); ++i) {
    size_t text = WriteString(strings[i]);
    // Set only after the string is written, when its offset is known. For "ab" and "c" with the
    // array at 0, the texts land at 24 and 40, so the slots at 8 and 16 hold 16 and 24.
    SetPointer(array + 8 + 8 * i, text);
  }
  return array;
}

size_t PayloadBuilder::WriteStringViewArray(
    const std::vector<std::string_view>& strings) {
  size_t array = AllocateArray(8, static_cast<uint32_t>(strings.size()));
  for (size_t i = 0; i < strings.size(); ++i) {
    size_t text = WriteString(strings[i]);
    SetPointer(array + 8 + 8 * i, text);
  }
  return array;
}

size_t PayloadBuilder::WriteUint16Array(const std::u16string& units) {
  size_t array = AllocateArray(2, static_cast<uint32_t>(units.size()));
  if (!units.empty()) {
    std::memcpy(buffer_->data() + array + 8, units.data(), 2 * units.size());
  }
  return array;
}

std::optional<size_t> PayloadReader::Follow(size_t field_offset) const {
  uint64_t relative = Read<uint64_t>(field_offset);
  // Bounding `relative` first keeps the addition below from wrapping. A field outside the payload
  // reads as 0 and so counts as null.
  if (relative == 0 || relative > payload_.size() ||
      field_offset + relative >= payload_.size()) {
    return std::nullopt;
  }
  return field_offset + relative;
}

std::optional<uint32_t> PayloadReader::ArrayCount(size_t offset,
                                                  size_t element_size) const {
  // Makes sure the 8-byte header fits, so the subtraction further down cannot go below zero.
  if (payload_.size() < 8 || offset > payload_.size() - 8) {
    return std::nullopt;
  }
  uint32_t count = Read<uint32_t>(offset + 4);
  // Multiplied in 64 bits, so a huge count cannot wrap to a small product. With 40 bytes and an
  // array at 16, 16 bytes remain, enough for two 8-byte elements. The byte size in the header is
  // not consulted.
  if (uint64_t{count} * element_size > payload_.size() - offset - 8) {
    return std::nullopt;
  }
  return count;
}

bool PayloadReader::ReadBytes(size_t field_offset,
                              std::vector<uint8_t>* out) const {
  std::optional<size_t> array = Follow(field_offset);
  if (!array) {
    return false;
  }
  std::optional<uint32_t> count = ArrayCount(*array, 1);
  if (!count) {
    return false;
  }
  const uint8_t* start = payload_.data() + *array + 8;
  // An empty array succeeds with an empty `out`; a null pointer fails above and leaves `out` as it
  // was.
  out->assign(start, start + *count);
  return true;
}

bool PayloadReader::ReadString(size_t field_offset, std::string* out) const {
  std::optional<size_t> array = Follow(field_offset);
  std::optional<uint32_t> count =
      array ? ArrayCount(*array, 1) : std::optional<uint32_t>();
  if (!count) {
    return false;
  }
  // Straight from the payload: large texts are copied once.
  out->assign(reinterpret_cast<const char*>(payload_.data() + *array + 8),
              *count);
  return true;
}

bool PayloadReader::ReadStringViewArray(
    size_t field_offset,
    std::vector<std::string_view>* out) const {
  std::optional<size_t> array = Follow(field_offset);
  std::optional<uint32_t> count =
      array ? ArrayCount(*array, 8) : std::optional<uint32_t>();
  if (!count) {
    return false;
  }
  out->clear();
  for (uint32_t i = 0; i < *count; ++i) {
    const size_t field = *array + 8 + 8 * size_t{i};
    std::optional<size_t> text = Follow(field);
    std::optional<uint32_t> size =
        text ? ArrayCount(*text, 1) : std::optional<uint32_t>();
    // One null or out-of-range string fails the whole read, with the earlier views still in `out`.
    if (!size) {
      return false;
    }
    out->emplace_back(
        reinterpret_cast<const char*>(payload_.data() + *text + 8), *size);
  }
  return true;
}

bool PayloadReader::ReadStringArray(size_t field_offset,
                                    std::vector<std::string>* out) const {
  std::optional<size_t> array = Follow(field_offset);
  if (!array) {
    return false;
  }
  std::optional<uint32_t> count = ArrayCount(*array, 8);
  if (!count) {
    return false;
  }
  out->clear();
  for (uint32_t i = 0; i < *count; ++i) {
    std::string text;
    // Each slot is itself a pointer field, relative to its own position, so its offset is passed
    // and not its value.
    if (!ReadString(*array + 8 + 8 * size_t{i}, &text)) {
      return false;
    }
    out->push_back(std::move(text));
  }
  return true;
}

bool PayloadReader::ReadUint16Array(size_t field_offset,
                                    std::u16string* out) const {
  std::optional<size_t> array = Follow(field_offset);
  if (!array) {
    return false;
  }
  std::optional<uint32_t> count = ArrayCount(*array, 2);
  if (!count) {
    return false;
  }
  out->resize(*count);
  if (*count) {
    std::memcpy(out->data(), payload_.data() + *array + 8, 2 * size_t{*count});
  }
  return true;
}

bool PayloadReader::ReadUint32Array(size_t field_offset,
                                    std::vector<uint32_t>* out) const {
  std::optional<size_t> array = Follow(field_offset);
  if (!array) {
    return false;
  }
  std::optional<uint32_t> count = ArrayCount(*array, 4);
  if (!count) {
    return false;
  }
  // `ArrayCount` has already held the count to what the payload contains, so a forged count cannot
  // force a large allocation here.
  out->resize(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    (*out)[i] = Read<uint32_t>(*array + 8 + 4 * size_t{i});
  }
  return true;
}

}  // namespace mojo
