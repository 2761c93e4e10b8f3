#include "platform/ui/base/l10n/l10n_util.h"

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace l10n_util {

std::u16string GetStringUTF16(int message_id) {
  if (!ui::ResourceBundle::HasSharedInstance()) {
    return std::u16string();
  }
  return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
}

std::string GetStringUTF8(int message_id) {
  return base::UTF16ToUTF8(GetStringUTF16(message_id));
}

}  // namespace l10n_util
