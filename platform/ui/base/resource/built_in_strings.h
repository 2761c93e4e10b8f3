#ifndef PLATFORM_UI_BASE_RESOURCE_BUILT_IN_STRINGS_H_
#define PLATFORM_UI_BASE_RESOURCE_BUILT_IN_STRINGS_H_

#include <string>

namespace ui {

// Engine string ids this build carries English texts for, since it ships no
// resource packs.
inline constexpr int kIdsImageFiles = 13814;
inline constexpr int kIdsAudioFiles = 13815;
inline constexpr int kIdsVideoFiles = 13816;
inline constexpr int kIdsCustomFiles = 13817;
inline constexpr int kIdsOpenDirectoryTitle = 14171;
inline constexpr int kIdsEditDirectoryTitle = 14172;

// The built-in English text of `message_id`; false when there is none.
bool GetBuiltInString(int message_id, std::u16string* text);

}  // namespace ui

#endif  // PLATFORM_UI_BASE_RESOURCE_BUILT_IN_STRINGS_H_
