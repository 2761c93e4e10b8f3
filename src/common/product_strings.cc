/*
 * Answers the resource bundle's text requests from a fixed table searched by message id. An id
 * without a row returns false and leaves the output untouched, so the bundle can go on to its
 * packs.
 */
#include "src/common/product_strings.h"

#include "platform/base/no_destructor.h"

namespace vireo {

namespace {

struct Entry {
  int id;
  const char16_t* text;
};

// The texts of every locale: this build carries English only.
constexpr Entry kEntries[] = {
    {kMinimizeButtonName, u"Minimize"},
    {kMaximizeButtonName, u"Maximize"},
    {kRestoreButtonName, u"Restore"},
    {kCloseButtonName, u"Close"},
    {kBadgeSaturatedText, u"$1+"},
    {kBadgeSaturatedDescription,
     u"{COUNT, plural, =1 {More than 1 notification} "
     u"other {More than # notifications}}"},
    {kBadgeMarkDescription, u"New notification"},
    {kBadgeCountDescription,
     u"{COUNT, plural, =0 {No notifications} =1 {1 notification} "
     u"other {# notifications}}"},
    {kNotificationDismissLabel, u"Dismiss"},
    {kHidDeviceNameUnknown, u"Unknown Device ($1)"},
};

}  // namespace

// static
ProductStrings* ProductStrings::Get() {
  // Built on first use, which C++ makes thread-safe, and never destroyed, so the returned pointer
  // stays valid until the process ends.
  static base::NoDestructor<ProductStrings> strings;
  return strings.get();
}

// Placeholders and plural patterns are returned unformatted.
bool ProductStrings::GetLocalizedString(int message_id, std::u16string* value) {
  for (const Entry& entry : kEntries) {
    if (entry.id == message_id) {
      *value = entry.text;
      return true;
    }
  }
  return false;
}

}  // namespace vireo
