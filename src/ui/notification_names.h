/*
 * Compile-time text for a notification module's scripts: the module and class names, option and
 * action keys, method names, event names and one error message. Names and keys are char arrays,
 * while the events and the message are std::string_view. Two event names are aliases of constants
 * in the tray and contents headers, so they follow any change made there. The static_asserts guard
 * the length of selected strings during the build; an edit that keeps the length passes them
 * unnoticed.
 */
#ifndef SRC_UI_NOTIFICATION_NAMES_H_
#define SRC_UI_NOTIFICATION_NAMES_H_

#include <string_view>

#include "src/contents/contents_names.h"
#include "src/ui/tray_names.h"

// Script-visible names of the notification module.
namespace vireo::notification_names {

inline constexpr char kModuleName[] = "notification";
inline constexpr char kClassName[] = "Notification";
inline constexpr char kIsSupported[] = "isSupported";
// The view stops at the terminating null, so "Notification" counts 12, where sizeof on the array
// would give 13.
static_assert(std::string_view(kClassName).size() == 12);
static_assert(std::string_view(kIsSupported).size() == 11);

// Options, and the accessors of the same names.
inline constexpr char kTitle[] = "title";
inline constexpr char kSubtitle[] = "subtitle";
inline constexpr char kBody[] = "body";
inline constexpr char kIcon[] = "icon";
inline constexpr char kSilent[] = "silent";
inline constexpr char kReplyPlaceholder[] = "replyPlaceholder";
inline constexpr char kUrgency[] = "urgency";
inline constexpr char kHasReply[] = "hasReply";
inline constexpr char kTimeoutType[] = "timeoutType";
inline constexpr char kActions[] = "actions";
inline constexpr char kSound[] = "sound";
inline constexpr char kCloseButtonText[] = "closeButtonText";
inline constexpr char kToastXml[] = "toastXml";
static_assert(std::string_view(kTitle).size() == 5);
static_assert(std::string_view(kReplyPlaceholder).size() == 16);
// An action's keys.
inline constexpr char kActionType[] = "type";
inline constexpr char kActionText[] = "text";

// Methods.
inline constexpr char kShow[] = "show";
inline constexpr char kClose[] = "close";

// Events: the click and close texts are the tray's and the web contents'.
inline constexpr std::string_view kShownEvent = "show";
// A new tray text would reach scripts through this event as well; the check below stops the build
// unless it has 5 characters.
inline constexpr std::string_view kClickEvent = tray_names::kClick;
inline constexpr std::string_view kCloseEvent = contents_names::kCloseEvent;
inline constexpr std::string_view kFailedEvent = "failed";
inline constexpr std::string_view kActionEvent = "action";
inline constexpr std::string_view kReplyEvent = "reply";
static_assert(kShownEvent.size() == 4);
static_assert(kClickEvent.size() == 5);
static_assert(kCloseEvent.size() == 5);
static_assert(kFailedEvent.size() == 6);
static_assert(kActionEvent.size() == 6);
static_assert(kReplyEvent.size() == 5);

inline constexpr std::string_view kNotReady =
    "Cannot create Notification before app is ready";
static_assert(kNotReady.size() == 46);

}  // namespace vireo::notification_names

#endif  // SRC_UI_NOTIFICATION_NAMES_H_
