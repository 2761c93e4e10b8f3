#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_MEDIA_STRINGS_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_MEDIA_STRINGS_H_

#include <string>

namespace media {

// The texts the media layer shows but the embedder words: the names of the
// audio devices that stand for the system's choice.
enum MessageId {
  DEFAULT_AUDIO_DEVICE_NAME = 0,
  COMMUNICATIONS_AUDIO_DEVICE_NAME = 1,
};

using LocalizedStringProvider = std::u16string (*)(int message_id);

// Installs the embedder's provider (null removes it). UI thread, before the
// media layer's first use.
void SetLocalizedStringProvider(LocalizedStringProvider provider);
// The embedder's text of `message_id`; empty without a provider.
std::u16string GetLocalizedStringUTF16(int message_id);

}  // namespace media

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_MEDIA_STRINGS_H_
