/*
 * Maps two media message ids to fixed English device names, whatever the locale; other ids give an
 * empty string.
 */
#include "src/browser/audio_device_names.h"

#include "platform/content/public/common/media_strings.h"

namespace vireo {

std::u16string LocalizedMediaString(int message_id) {
  switch (message_id) {
    case media::DEFAULT_AUDIO_DEVICE_NAME:
      return u"Default";
    case media::COMMUNICATIONS_AUDIO_DEVICE_NAME:
      return u"Communications";
    default:
      return std::u16string();
  }
}

}  // namespace vireo
