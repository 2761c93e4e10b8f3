#ifndef SRC_COMMON_PRODUCT_STRINGS_H_
#define SRC_COMMON_PRODUCT_STRINGS_H_

#include <string>

#include "platform/ui/base/resource/resource_bundle.h"

namespace vireo {

// Message ids of the runtime's own texts.
inline constexpr int kMinimizeButtonName = 401;
inline constexpr int kMaximizeButtonName = 402;
inline constexpr int kRestoreButtonName = 403;
inline constexpr int kCloseButtonName = 404;
// "$1" is the saturated count.
inline constexpr int kBadgeSaturatedText = 56503;
// Plural messages of the count.
inline constexpr int kBadgeSaturatedDescription = 56504;
inline constexpr int kBadgeMarkDescription = 56505;
inline constexpr int kBadgeCountDescription = 56506;
// The button that dismisses a reminder toast.
inline constexpr int kNotificationDismissLabel = 56398;
// A HID device without a product name; "$1" is its vendor and product ids.
inline constexpr int kHidDeviceNameUnknown = 14084;

// The runtime's own localized texts, which the resource bundle asks for
// before its packs. One for the process; any thread.
class ProductStrings : public ui::ResourceBundle::Delegate {
 public:
  static ProductStrings* Get();

  // ui::ResourceBundle::Delegate:
  bool GetLocalizedString(int message_id, std::u16string* value) override;
};

}  // namespace vireo

#endif  // SRC_COMMON_PRODUCT_STRINGS_H_
