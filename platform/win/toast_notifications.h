#ifndef PLATFORM_WIN_TOAST_NOTIFICATIONS_H_
#define PLATFORM_WIN_TOAST_NOTIFICATIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/file_operation.h"
#include "platform/win/rpc.h"
#include "platform/win/windows_types.h"
#include "platform/win/winrt.h"

// The Windows Runtime's toast notifications and XML documents, found by
// runtime class name: the toast manager (notifiers with or without an
// application id, the history), toasts with group, tag and event handlers,
// and documents that libxml2 parses. Nothing is drawn: notifiers journal
// what they show and hide, and tests fire the toasts' events, on a thread
// of their own as the platform does. Objects are reference counted and
// may be released on any thread.

using IID = GUID;

inline constexpr int RO_INIT_MULTITHREADED = 1;
inline constexpr LONG APPMODEL_ERROR_NO_PACKAGE = 15700;

inline constexpr IID IID_IUnknown = {0x00000000,
                                     0x0000,
                                     0x0000,
                                     {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IToastNotificationManagerStatics = {
    0x50AC103F,
    0xD235,
    0x4598,
    {0xBB, 0xEF, 0x98, 0xFE, 0x4D, 0x1A, 0x3A, 0xD4}};
inline constexpr IID IID_IToastNotificationManagerStatics2 = {
    0x7AB93C52,
    0x0E48,
    0x4750,
    {0xBA, 0x9D, 0x1A, 0x41, 0x13, 0x98, 0x18, 0x47}};
inline constexpr IID IID_IToastNotificationFactory = {
    0x04124B20,
    0x82C6,
    0x4229,
    {0xB1, 0x09, 0xFD, 0x9E, 0xD4, 0x66, 0x2B, 0x53}};
inline constexpr IID IID_IToastNotification2 = {
    0x9DFB9FD1,
    0x143A,
    0x490E,
    {0x90, 0xBF, 0xB9, 0xFB, 0xA7, 0x13, 0x2D, 0xE7}};
inline constexpr IID IID_IXmlDocument = {
    0xF7F3A506,
    0x1E87,
    0x42D6,
    {0xBC, 0xFB, 0xB8, 0xC8, 0x09, 0xFA, 0x54, 0x94}};
inline constexpr IID IID_IXmlDocumentIO = {
    0x6CD0E74E,
    0xEE65,
    0x4489,
    {0x9E, 0xBF, 0xCA, 0x43, 0xE8, 0x7B, 0xA6, 0x37}};
// The three typed handlers of a toast's events.
inline constexpr IID IID_ToastActivatedHandler = {
    0xAB54DE2D,
    0x97D9,
    0x5528,
    {0xB6, 0xAD, 0x10, 0x5A, 0xFE, 0x15, 0x65, 0x30}};
inline constexpr IID IID_ToastDismissedHandler = {
    0x61C2402F,
    0x0ED0,
    0x5A18,
    {0xAB, 0x69, 0x59, 0xF4, 0xAA, 0x99, 0xA3, 0x68}};
inline constexpr IID IID_ToastFailedHandler = {
    0x95E3E803,
    0xC969,
    0x5E3A,
    {0x97, 0x53, 0xEA, 0x2A, 0xD2, 0x2A, 0x9A, 0x33}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
using IInspectable = IUnknown;

struct EventRegistrationToken {
  int64_t value;
};

class IXmlDocument : public IUnknown {};
class IXmlDocumentIO : public IUnknown {
 public:
  // Parses `xml`; a document that is not well-formed XML fails with a
  // negative result.
  virtual HRESULT LoadXml(HSTRING xml) = 0;
};

class IToastNotification;
class IToastDismissedEventArgs : public IUnknown {};
class IToastFailedEventArgs : public IUnknown {
 public:
  virtual HRESULT get_ErrorCode(HRESULT* code) = 0;
};

// The handlers the platform calls, on a thread of its own.
class IToastActivatedHandler : public IUnknown {
 public:
  virtual HRESULT Invoke(IToastNotification* sender, IInspectable* args) = 0;
};
class IToastDismissedHandler : public IUnknown {
 public:
  virtual HRESULT Invoke(IToastNotification* sender,
                         IToastDismissedEventArgs* args) = 0;
};
class IToastFailedHandler : public IUnknown {
 public:
  virtual HRESULT Invoke(IToastNotification* sender,
                         IToastFailedEventArgs* args) = 0;
};

class IToastNotification : public IUnknown {
 public:
  virtual HRESULT add_Activated(IToastActivatedHandler* handler,
                                EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Activated(EventRegistrationToken token) = 0;
  virtual HRESULT add_Dismissed(IToastDismissedHandler* handler,
                                EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Dismissed(EventRegistrationToken token) = 0;
  virtual HRESULT add_Failed(IToastFailedHandler* handler,
                             EventRegistrationToken* token) = 0;
  virtual HRESULT remove_Failed(EventRegistrationToken token) = 0;
};
class IToastNotification2 : public IUnknown {
 public:
  virtual HRESULT put_Tag(HSTRING tag) = 0;
  virtual HRESULT put_Group(HSTRING group) = 0;
};
class IToastNotificationFactory : public IUnknown {
 public:
  virtual HRESULT CreateToastNotification(IXmlDocument* content,
                                          IToastNotification** toast) = 0;
};
class IToastNotifier : public IUnknown {
 public:
  virtual HRESULT Show(IToastNotification* toast) = 0;
  virtual HRESULT Hide(IToastNotification* toast) = 0;
};
class IToastNotificationHistory : public IUnknown {
 public:
  virtual HRESULT RemoveGroupedTagWithId(HSTRING tag,
                                         HSTRING group,
                                         HSTRING application_id) = 0;
};
class IToastNotificationManagerStatics : public IUnknown {
 public:
  virtual HRESULT CreateToastNotifier(IToastNotifier** notifier) = 0;
  virtual HRESULT CreateToastNotifierWithId(HSTRING application_id,
                                            IToastNotifier** notifier) = 0;
};
class IToastNotificationManagerStatics2 : public IUnknown {
 public:
  virtual HRESULT get_History(IToastNotificationHistory** history) = 0;
};

HRESULT RoInitialize(int type);
// The factory of a runtime class, as the interface `iid`:
// Windows.UI.Notifications.ToastNotificationManager (statics 1 and 2) and
// Windows.UI.Notifications.ToastNotification (its factory).
HRESULT RoGetActivationFactory(HSTRING class_id,
                               const IID& iid,
                               void** factory);
// A new instance of Windows.Data.Xml.Dom.XmlDocument.
HRESULT RoActivateInstance(HSTRING class_id, IInspectable** instance);
// The package family name of `process`: APPMODEL_ERROR_NO_PACKAGE unless a
// test gave the process a package.
LONG GetPackageFamilyName(HANDLE process, uint32_t* length, WCHAR* name);

namespace win {

// The steps a test can make fail.
enum class ToastStep {
  kManagerFactory,
  kCreateNotifier,
  kXmlActivation,
  kToastFactory,
  kCreateToast,
  kQueryToast2,
  kPutGroup,
  kPutTag,
  kAddActivated,
  kAddDismissed,
  kAddFailed,
  kShow,
};

// One request to a notifier or the history, in order.
struct ToastRequest {
  std::string method;  // "CreateToastNotifier", "Show", "Hide", ...
  std::u16string application_id;
  std::u16string xml;
  std::u16string group;
  std::u16string tag;
};

#if defined(VIREO_TESTING)
// `step` fails with `result` from now on.
void FailToastStepForTesting(ToastStep step, HRESULT result);
// Every step succeeds again.
void ClearToastFailuresForTesting();
void SetPackageFamilyNameForTesting(std::optional<std::u16string> name);
const std::vector<ToastRequest>& ToastJournalForTesting();
// Toasts shown and not hidden, oldest first, by tag.
std::vector<std::u16string> ShownToastTagsForTesting();
// The platform raises the event of the toast shown last with `tag`, on a
// thread of its own, and waits for the handler; false without such a
// toast.
bool FireToastActivatedForTesting(const std::u16string& tag);
bool FireToastDismissedForTesting(const std::u16string& tag);
bool FireToastFailedForTesting(const std::u16string& tag, HRESULT code);
// Handlers attached now, over every toast.
int AttachedToastHandlersForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_TOAST_NOTIFICATIONS_H_
