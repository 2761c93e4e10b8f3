#ifndef SRC_TYPES_IMAGE_DATA_URL_H_
#define SRC_TYPES_IMAGE_DATA_URL_H_

#include <string>
#include <string_view>

namespace vireo {

// "data:<media type>[;<parameter>]*[;base64],<data>": the lower-cased media
// type and the decoded data (base64, else percent-decoded). False for any
// other text, or base64 data that does not decode.
bool ParseDataUrl(std::string_view url,
                  std::string* media_type,
                  std::string* data);

// "data:<media type>;base64,<data in base64>".
std::string MakeBase64DataUrl(std::string_view media_type,
                              std::string_view data);

}  // namespace vireo

#endif  // SRC_TYPES_IMAGE_DATA_URL_H_
