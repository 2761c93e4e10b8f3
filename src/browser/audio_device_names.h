#ifndef SRC_BROWSER_AUDIO_DEVICE_NAMES_H_
#define SRC_BROWSER_AUDIO_DEVICE_NAMES_H_

#include <string>

namespace vireo {

// The media layer's texts: the names of the default and the communications
// audio device; every other text is empty.
std::u16string LocalizedMediaString(int message_id);

}  // namespace vireo

#endif  // SRC_BROWSER_AUDIO_DEVICE_NAMES_H_
