#ifndef SRC_WIN_WIN_NAMES_H_
#define SRC_WIN_WIN_NAMES_H_

#include <string_view>

namespace vireo::win_names {

// Errors of moving an item to the recycle bin, one per failed step.
inline constexpr std::string_view kTrashCreateFailed =
    "Failed to create a shell file operation";
inline constexpr std::string_view kTrashFlagsFailed =
    "Failed to set operation flags";
inline constexpr std::string_view kTrashParseFailed = "Failed to parse path";
inline constexpr std::string_view kTrashSinkFailed =
    "Failed to make progress sink";
inline constexpr std::string_view kTrashQueueFailed =
    "Failed to queue the item for removal";
inline constexpr std::string_view kTrashPerformFailed =
    "Failed to carry out the operations";
inline constexpr std::string_view kTrashAbortedQueryFailed =
    "Failed to read the aborted state";
inline constexpr std::string_view kTrashAborted = "Operation was aborted";
static_assert(kTrashCreateFailed.size() == 39);
static_assert(kTrashFlagsFailed.size() == 29);
static_assert(kTrashParseFailed.size() == 20);
static_assert(kTrashSinkFailed.size() == 28);
static_assert(kTrashQueueFailed.size() == 36);
static_assert(kTrashPerformFailed.size() == 34);
static_assert(kTrashAbortedQueryFailed.size() == 32);
static_assert(kTrashAborted.size() == 21);

// The state words of a thumbnail-toolbar button. The hidden word is the
// window's title-bar style that hides the title bar.
inline constexpr std::string_view kThumbnailDisabledFlag = "disabled";
inline constexpr std::string_view kThumbnailDismissOnClickFlag =
    "dismissonclick";
inline constexpr std::string_view kThumbnailNoBackgroundFlag = "nobackground";
inline constexpr std::string_view kThumbnailNonInteractiveFlag =
    "noninteractive";
inline constexpr std::string_view kThumbnailHiddenFlag = "hidden";
static_assert(kThumbnailHiddenFlag.size() == 6);

// What tells the window that a screen reader runs: a mutex another process
// holds, or one of the modules it loads into ours.
inline constexpr char16_t kScreenReaderMutex[] = u"Local\\ScreenReaderActive";
inline constexpr const char16_t* kScreenReaderModules[] = {
    u"sr_hook.dll", u"sr_speech.dll", u"sr_access.dll", u"sr_braille.dll",
    u"sr_magnify.dll"};

// The window manager's setting that colours title bars with the accent.
inline constexpr char16_t kDwmSettingsKey[] =
    u"Software\\Microsoft\\Windows\\DWM";
inline constexpr char16_t kAccentOnTitleBarsValue[] = u"ColorPrevalence";
inline constexpr std::string_view kCaptionColorFailed =
    "Could not set caption color";
inline constexpr std::string_view kBorderColorFailed =
    "Could not set border color";
static_assert(kCaptionColorFailed.size() == 27);
static_assert(kBorderColorFailed.size() == 26);
// Start at login: the user's and the machine's start-up entries, and the
// shell's record of which of them the user left enabled.
inline constexpr char16_t kRunKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kStartupApprovedKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
    u"StartupApproved\\Run";
inline constexpr char16_t kUserScope[] = u"user";
inline constexpr char16_t kMachineScope[] = u"machine";
static_assert(std::u16string_view(kRunKey).size() == 45);
static_assert(std::u16string_view(kStartupApprovedKey).size() == 70);

// URL schemes of the user's classes.
inline constexpr char kClassesPrefix[] = "Software\\Classes\\";
inline constexpr char16_t kClassesKey[] = u"Software\\Classes";
inline constexpr char16_t kShellSuffix[] = u"\\shell";
inline constexpr char16_t kOpenCommandSuffix[] = u"\\shell\\open\\command";
inline constexpr char16_t kUrlProtocolValue[] = u"URL Protocol";
inline constexpr char kUrlDescriptionPrefix[] = "URL:";
inline constexpr char16_t kUrlPlaceholder[] = u"%1";
static_assert(std::string_view(kClassesPrefix).size() == 17);
static_assert(std::u16string_view(kShellSuffix).size() == 6);
static_assert(std::u16string_view(kOpenCommandSuffix).size() == 19);
static_assert(std::u16string_view(kUrlProtocolValue).size() == 12);

// The application that handles a URL scheme, as a script gets it.
inline constexpr char kInfoIcon[] = "icon";
inline constexpr char kInfoName[] = "name";
inline constexpr char kInfoPath[] = "path";
static_assert(std::string_view(kInfoIcon).size() == 4 &&
              std::string_view(kInfoName).size() == 4 &&
              std::string_view(kInfoPath).size() == 4);
inline constexpr std::string_view kNoProtocolHandler =
    "No application is registered for the scheme";
inline constexpr std::string_view kNoProtocolHandlerName =
    "The application of the URL has no name";
inline constexpr std::string_view kProtocolIconFailed =
    "Failed to load the icon.";
static_assert(kNoProtocolHandler.size() == 43);
static_assert(kNoProtocolHandlerName.size() == 38);
static_assert(kProtocolIconFailed.size() == 24);

// A thumbnail from a file path, one text per failed step.
inline constexpr std::string_view kThumbnailNoShellItem =
    "Failed to make a shell item for the given path.";
inline constexpr std::string_view kThumbnailNoCache =
    "Failed to create the local thumbnail cache object";
inline constexpr std::string_view kThumbnailNotMade =
    "Failed to get a thumbnail of the file from the shell's cache";
inline constexpr std::string_view kThumbnailNoBitmap =
    "Failed to get the shared bitmap handle.";
inline constexpr std::string_view kThumbnailNoDescription =
    "Failed to read the thumbnail bitmap";
static_assert(kThumbnailNoShellItem.size() == 47);
static_assert(kThumbnailNoCache.size() == 49);
static_assert(kThumbnailNotMade.size() == 60);
static_assert(kThumbnailNoBitmap.size() == 39);
static_assert(kThumbnailNoDescription.size() == 35);

// Warnings of notification-area icons.
inline constexpr std::string_view kTrayIconAddFailed =
    "Unable to add the icon to the tray";
inline constexpr std::string_view kTrayIconRestoreFailed =
    "Unable to re-add the icon to the tray";
inline constexpr std::string_view kTrayToolTipFailed =
    "Unable to set the tooltip of the tray icon";
inline constexpr std::string_view kTrayBalloonFailed =
    "Unable to show a balloon for the icon";
inline constexpr std::string_view kTrayHideBalloonFailed =
    "Unable to hide a balloon of the icon.";
inline constexpr std::string_view kTrayFocusFailed =
    "Unable to focus tray icon.";
inline constexpr std::string_view kTrayImageFailed =
    "Unable to set the image of the tray icon";
inline constexpr std::string_view kTrayDuplicateIdentity =
    "Another tray icon has the same identity; both will be made";
static_assert(kTrayIconAddFailed.size() == 34);
static_assert(kTrayIconRestoreFailed.size() == 37);
static_assert(kTrayToolTipFailed.size() == 42);
static_assert(kTrayBalloonFailed.size() == 37);
static_assert(kTrayHideBalloonFailed.size() == 37);
static_assert(kTrayFocusFailed.size() == 26);
static_assert(kTrayDuplicateIdentity.size() == 58);
// The hidden window's class of notification-area icons.
inline constexpr char16_t kTrayHostWindowClass[] = u"VireoTrayIconHost";

// The session's lock and unlock: the process's own session unknown.
inline constexpr std::string_view kSessionUnknown =
    "Could not determine which session this process is in.";
static_assert(kSessionUnknown.size() == 53);
inline constexpr char16_t kSessionWindowClass[] = u"VireoSessionMonitor";

// Toast documents: the platform's legacy templates and the placeholder of
// a notification without texts.
inline constexpr char kToastImageAndTwoTexts[] = "ToastImageAndText02";
inline constexpr char kToastImageAndText[] = "ToastImageAndText01";
inline constexpr char kToastTwoTexts[] = "ToastText02";
inline constexpr char kToastText[] = "ToastText01";
static_assert(std::string_view(kToastImageAndTwoTexts).size() == 19);
static_assert(std::string_view(kToastImageAndText).size() == 19);
static_assert(std::string_view(kToastTwoTexts).size() == 11);
static_assert(std::string_view(kToastText).size() == 11);
inline constexpr std::string_view kToastPlaceholder = "Notification";
static_assert(kToastPlaceholder.size() <= 12);

// Toasts: the fixed failure texts of each step (then the separator and the
// result in signed decimal), the failed event's text (then the code), the
// group of every toast and the informational log lines.
inline constexpr std::string_view kToastLoadXmlFailed = "XML load failed.";
inline constexpr std::string_view kToastClassNameFailed =
    "Could not make the class name";
inline constexpr std::string_view kToastFactoryFailed =
    "Unable to get the toast factory now";
inline constexpr std::string_view kToastCreateFailed =
    "Unable to create a toast from the XML.";
inline constexpr std::string_view kToastInterfaceFailed =
    "Unable to get the second interface of a toast";
inline constexpr std::string_view kToastGroupFailed =
    "Cannot set the toast's group";
inline constexpr std::string_view kToastTagFailed =
    "Cannot set the toast's tag";
inline constexpr std::string_view kToastHandlersFailed =
    "Cannot add the toast handlers";
inline constexpr std::string_view kToastShowFailed = "Cannot show a toast";
inline constexpr std::string_view kToastFailureSeparator = ", error ";
inline constexpr std::string_view kToastFailedEvent =
    "The toast failed with error: ";
static_assert(kToastLoadXmlFailed.size() == 16);
static_assert(kToastClassNameFailed.size() == 29);
static_assert(kToastFactoryFailed.size() == 35);
static_assert(kToastCreateFailed.size() == 38);
static_assert(kToastInterfaceFailed.size() == 45);
static_assert(kToastGroupFailed.size() == 28);
static_assert(kToastTagFailed.size() == 26);
static_assert(kToastHandlersFailed.size() == 29);
static_assert(kToastShowFailed.size() == 19);
static_assert(kToastFailureSeparator.size() == 8);
static_assert(kToastFailedEvent.size() == 29);
inline constexpr char16_t kToastGroup[] = u"Notifications";
static_assert(std::u16string_view(kToastGroup).size() <= 13);
inline constexpr std::string_view kToastHubCreated =
    "Made the notification presenter and its icon folder.";
inline constexpr std::string_view kToastShown = "The toast was shown.";
inline constexpr std::string_view kToastHidden = "The toast is hidden";
inline constexpr std::string_view kToastRemoving =
    "Removing the toast from the history list";
inline constexpr std::string_view kToastActivated = "The toast activated.";
inline constexpr std::string_view kToastDismissed = "The toast is dismissed";
static_assert(kToastHubCreated.size() == 52);
static_assert(kToastShown.size() == 20);
static_assert(kToastHidden.size() == 19);
static_assert(kToastRemoving.size() == 40);
static_assert(kToastActivated.size() == 20);
static_assert(kToastDismissed.size() == 22);

// The promise file dialogs' results.
inline constexpr char kCanceled[] = "canceled";
inline constexpr char kFilePath[] = "filePath";
inline constexpr char kFilePaths[] = "filePaths";

// The display name of the all-files type when the options give no filter.
inline constexpr char16_t kAllFilesName[] = u"All Files";
inline constexpr char16_t kAllFilesPattern[] = u"*.*";

// The error box's caption.
inline constexpr char16_t kErrorBoxTitle[] = u"Error";
// Logged when a message box to close has no open box of that id.
inline constexpr std::string_view kUnknownMessageBoxId =
    "No message box is open under the given id.";
static_assert(kUnknownMessageBoxId.size() == 42);

// Certificate trust that did not add the certificate rejects with this.
inline constexpr std::string_view kCertificateNotTrusted =
    "The certificate could not be trusted";

}  // namespace vireo::win_names

#endif  // SRC_WIN_WIN_NAMES_H_
