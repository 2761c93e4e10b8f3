/*
 * Forwards message lookups to one process-wide provider function; while none is set, a lookup
 * gives an empty string.
 */
#include "platform/content/public/common/media_strings.h"

namespace media {
namespace {

LocalizedStringProvider g_provider = nullptr;

}  // namespace

void SetLocalizedStringProvider(LocalizedStringProvider provider) {
  g_provider = provider;
}

std::u16string GetLocalizedStringUTF16(int message_id) {
  return g_provider ? g_provider(message_id) : std::u16string();
}

}  // namespace media
