/*
 * Decodes the two size-prefixed records at the front of an archive: each reader cuts out the
 * payload by its size word, then takes a little-endian field from it, refusing short input.
 */
#include "src/common/archive/archive_pickle.h"

#include <cstring>

namespace vireo {
namespace {

uint32_t ReadUint32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // Lowest byte first, on any host: 2C 01 00 00 gives 0x12C, 300.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The payload of a pickle whose size word fits the bytes read.
bool ReadPayload(std::string_view pickle, std::string_view* payload) {
  if (pickle.size() < 4) {
    return false;
  }
  uint32_t payload_size = ReadUint32(pickle, 0);
  // The length check above keeps this subtraction from wrapping.
  if (payload_size > pickle.size() - 4) {
    return false;
  }
  *payload = pickle.substr(4, payload_size);
  return true;
}

}  // namespace

bool ReadArchiveSizePickle(std::string_view pickle, uint32_t* header_size) {
  std::string_view payload;
  if (!ReadPayload(pickle, &payload) || payload.size() < 4) {
    return false;
  }
  *header_size = ReadUint32(payload, 0);
  return true;
}

bool ReadArchiveHeaderPickle(std::string_view pickle, std::string_view* text) {
  std::string_view payload;
  if (!ReadPayload(pickle, &payload) || payload.size() < 4) {
    return false;
  }
  int32_t length = static_cast<int32_t>(ReadUint32(payload, 0));
  // A 12-byte payload leaves 8 for text, so length 9 fails.
  if (length < 0 || static_cast<size_t>(length) > payload.size() - 4) {
    return false;
  }
  *text = payload.substr(4, static_cast<size_t>(length));
  return true;
}

}  // namespace vireo
