/*
 * Answers by exact lookup in a fixed table, after lowering the input's case.
 */
#include "platform/blink/public/common/mime/mime_util.h"

#include <cctype>
#include <string>

namespace blink {
namespace {

// The containers the media player reads.
constexpr std::string_view kMediaMimeTypes[] = {
    "audio/aac", "audio/flac", "audio/mp3",  "audio/mp4",       "audio/mpeg",
    "audio/ogg", "audio/wav",  "audio/webm", "audio/x-m4a",     "audio/x-wav",
    "video/mp4", "video/ogg",  "video/webm", "application/ogg",
};

}  // namespace

bool IsSupportedMediaMimeType(std::string_view mime_type) {
  std::string lower;
  for (char c : mime_type) {
    // std::tolower is undefined for negative values other than EOF, hence the cast through
    // unsigned char.
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (std::string_view known : kMediaMimeTypes) {
    // The whole string must match, so "video/mp4; codecs=avc1" is not found.
    if (lower == known) {
      return true;
    }
  }
  return false;
}

}  // namespace blink
