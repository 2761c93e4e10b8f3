/*
 * Serves a small fixed table of English texts by linear search; `*text` is written only on a
 * match, so for an unknown id the caller's string keeps what it held.
 */
#include "platform/ui/base/resource/built_in_strings.h"

#include <utility>

namespace ui {
namespace {

constexpr std::pair<int, const char16_t*> kBuiltInStrings[] = {
    {kIdsImageFiles, u"Image Files"},
    {kIdsAudioFiles, u"Audio Files"},
    {kIdsVideoFiles, u"Video Files"},
    {kIdsCustomFiles, u"Custom Files"},
    {kIdsOpenDirectoryTitle, u"Select a folder to open"},
    {kIdsEditDirectoryTitle, u"Select a folder to edit"},
};

}  // namespace

bool GetBuiltInString(int message_id, std::u16string* text) {
  for (const auto& [id, value] : kBuiltInStrings) {
    if (id == message_id) {
      *text = value;
      return true;
    }
  }
  return false;
}

}  // namespace ui
