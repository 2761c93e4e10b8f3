#ifndef PLATFORM_NETWORK_NET_SHARED_DICTIONARY_DCZ_DECODER_H_
#define PLATFORM_NETWORK_NET_SHARED_DICTIONARY_DCZ_DECODER_H_

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A body of content coding "dcz": a skippable zstd frame holding the
// SHA-256 of the dictionary, then zstd frames compressed against the
// dictionary's bytes as raw content. None when the hash is another
// dictionary's, the data is no such body, or it would decode past
// `max_size`.
std::optional<std::string> DecodeDczBody(std::string_view body,
                                         std::string_view dictionary,
                                         std::string_view dictionary_sha256,
                                         size_t max_size);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SHARED_DICTIONARY_DCZ_DECODER_H_
