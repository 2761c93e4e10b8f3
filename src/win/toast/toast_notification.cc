/*
 * Shows notifications as Windows toasts and brings their events back to the UI thread.
 * CreateNotificationHub sets up one process-wide manager and notifier, then a hub with a temporary
 * folder, and the hub makes the ToastNotification objects. Showing one builds an XML document,
 * from ready-made text or from title, message and icon file, turns it into a toast with group and
 * tag, registers the handlers and hands it to the notifier. The handler object is reference
 * counted, runs on platform threads and posts tasks bound to a weak pointer. A failure while
 * showing deletes the notification, so it must not be touched afterwards.
 */
#include "src/win/toast/toast_notification.h"

#include <openssl/evp.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/time/time.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/win/process.h"
#include "src/common/package_identity.h"
#include "src/win/toast_xml.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

constexpr char16_t kManagerClass[] =
    u"Windows.UI.Notifications.ToastNotificationManager";
constexpr char16_t kToastClass[] =
    u"Windows.UI.Notifications.ToastNotification";
constexpr char16_t kXmlDocumentClass[] = u"Windows.Data.Xml.Dom.XmlDocument";
// The view's size leaves out the terminating null, like the length that Create passes on.
static_assert(std::u16string_view(kXmlDocumentClass).size() == 32);

// A platform string owned for the scope.
class ScopedHString {
 public:
  ScopedHString() = default;
  ScopedHString(const ScopedHString&) = delete;
  ScopedHString& operator=(const ScopedHString&) = delete;
  // Deleting a null string does nothing, so an object whose Create failed or never ran needs no
  // check here.
  ~ScopedHString() { WindowsDeleteString(value_); }

  // False when the string could not be made.
  bool Create(std::u16string_view text) {
    // Call this once per object, because value_ is overwritten without deleting an earlier string.
    // The length is passed separately, so the text need not end in a null.
    return WindowsCreateString(text.data(), static_cast<uint32_t>(text.size()),
                               &value_) >= 0;
  }
  HSTRING get() const { return value_; }

 private:
  HSTRING value_ = nullptr;
};

// The process-wide manager and notifier, released at exit.
struct ToastPlatform {
  win::ComPtr<IToastNotificationManagerStatics> manager;
  win::ComPtr<IToastNotifier> notifier;
};

// Made on the first call and shared from then on: what InitializeToastNotifier stores here is what
// Show, Dismiss and Remove later use, and either pointer may be null.
ToastPlatform& Platform() {
  static ToastPlatform* platform = new ToastPlatform;
  return *platform;
}

void DebugLog(std::string_view text) {
  if (NotificationDebugLogging()) {
    LOG(INFO) << text;
  }
}

// FNV-1a over the id's bytes: the same tag at show and at removal.
uint32_t HashId(const std::string& id) {
  // An empty id yields this starting value, 2166136261, and the id "a" yields 3826002220. The
  // multiplication relies on unsigned overflow wrapping at 32 bits.
  uint32_t hash = 2166136261u;
  for (unsigned char c : id) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// MD5 gives 16 bytes, so the result is 32 lowercase hex digits, usable as a file name. The buffer
// holds two digits and a null: the byte 0x0a becomes "0a".
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof(byte), "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

// A document from `text`, or the first failing result.
HRESULT LoadDocument(const std::u16string& text,
                     win::ComPtr<IXmlDocument>* document) {
  ScopedHString class_name;
  CHECK(class_name.Create(kXmlDocumentClass)) << "the document's class name";
  // One activated object is queried for two interfaces: IXmlDocumentIO parses the text,
  // IXmlDocument is what the caller gets. Both point at the same document, so the parsed content
  // is there when the caller uses it. The out parameter is written only after parsing succeeded.
  win::ComPtr<IInspectable> instance;
  HRESULT hr =
      RoActivateInstance(class_name.get(), instance.ReleaseAndGetAddressOf());
  if (hr < 0) {
    return hr;
  }
  win::ComPtr<IXmlDocument> xml_document;
  hr = instance->QueryInterface(
      IID_IXmlDocument,
      reinterpret_cast<void**>(xml_document.ReleaseAndGetAddressOf()));
  if (hr < 0) {
    return hr;
  }
  win::ComPtr<IXmlDocumentIO> io;
  hr = instance->QueryInterface(
      IID_IXmlDocumentIO,
      reinterpret_cast<void**>(io.ReleaseAndGetAddressOf()));
  if (hr < 0) {
    return hr;
  }
  // Create narrows the size to 32 bits, so a longer text would be cut silently without this check.
  CHECK(text.size() < std::numeric_limits<uint32_t>::max())
      << "a toast document too long for a platform string";
  ScopedHString xml;
  CHECK(xml.Create(text)) << "the toast document's string";
  hr = io->LoadXml(xml.get());
  if (hr < 0) {
    return hr;
  }
  *document = std::move(xml_document);
  return S_OK;
}

}  // namespace

ToastNotificationHub::ToastNotificationHub(ToastAppIdGetter app_id)
    : app_id_(app_id) {}

ToastNotificationHub::~ToastNotificationHub() = default;

// Must have succeeded before an icon is written, since WriteIconFile puts its files under
// temp_dir().
bool ToastNotificationHub::CreateTempDir() {
  return temp_dir_.CreateUniqueTempDir();
}

std::unique_ptr<PlatformNotification>
ToastNotificationHub::CreatePlatformNotification(
    NotificationDelegate* delegate) {
  // The notification keeps this hub as a raw pointer and uses it for the icon folder and the
  // application id, so the hub has to outlive it.
  return std::make_unique<ToastNotification>(delegate, this);
}

ToastNotification::ToastNotification(NotificationDelegate* delegate,
                                     ToastNotificationHub* hub)
    : PlatformNotification(delegate, hub), hub_(hub) {}

ToastNotification::~ToastNotification() {
  // A toast exists only if ShowInternal got as far as creating it. Handlers are removed in the
  // order they were added, stopping at the first refusal. An event already on its way does no harm
  // to this object, as the handler knows it only through a weak pointer.
  if (toast_) {
    if (toast_->remove_Activated(activated_token_) >= 0 &&
        toast_->remove_Dismissed(dismissed_token_) >= 0) {
      toast_->remove_Failed(failed_token_);
    }
  }
  toast_.Reset();
  event_handler_.Reset();
}

std::u16string ToastNotification::Tag() const {
  // The decimal form has at most ten digits, all ASCII, so widening it character by character is
  // enough. Show and Remove both call this, which is how a removal finds its toast.
  const std::string text = std::to_string(HashId(notification_id()));
  return std::u16string(text.begin(), text.end());
}

void ToastNotification::Show(const NotificationContent& content) {
  if (ShowInternal(content) < 0) {
    // Reported failed and deleted already: nothing here may be touched.
    return;
  }
  DebugLog(win_names::kToastShown);
  if (delegate()) {
    delegate()->OnShown();
  }
}

void ToastNotification::Dismiss() {
  DebugLog(win_names::kToastHidden);
  // Without a notifier or a created toast there is nothing to hide. The delegate is not told here;
  // a dismissal is reported when the platform raises its event.
  if (Platform().notifier && toast_) {
    Platform().notifier->Hide(toast_.Get());
  }
}

void ToastNotification::Remove() {
  DebugLog(win_names::kToastRemoving);
  if (!Platform().manager) {
    return;
  }
  // The history is reached through the second version of the manager's interface; if that or any
  // later step fails, the method returns quietly and the toast stays listed.
  win::ComPtr<IToastNotificationManagerStatics2> statics2;
  if (Platform().manager->QueryInterface(
          IID_IToastNotificationManagerStatics2,
          reinterpret_cast<void**>(statics2.ReleaseAndGetAddressOf())) < 0) {
    return;
  }
  win::ComPtr<IToastNotificationHistory> history;
  if (statics2->get_History(history.ReleaseAndGetAddressOf()) < 0) {
    return;
  }
  const std::u16string app_id = hub_->GetAppId();
  ScopedHString app_id_string, tag, group;
  if (app_id.empty() || !app_id_string.Create(app_id) || !tag.Create(Tag()) ||
      !group.Create(win_names::kToastGroup)) {
    return;
  }
  // The entry is looked up by tag, group and application id rather than through toast_, so these
  // must equal what ShowInternal set.
  history->RemoveGroupedTagWithId(tag.get(), group.get(), app_id_string.get());
}

void ToastNotification::Fail(std::string_view text,
                             HRESULT result,
                             bool with_result) {
  // The message is a local copy, so it does not depend on this object while NotifyFailed runs. The
  // result is appended as a signed decimal: E_FAIL, 0x80004005, reads -2147467259.
  std::string message(text);
  if (with_result) {
    message += win_names::kToastFailureSeparator;
    message += std::to_string(result);
  }
  DebugLog(message);
  NotifyFailed(message);  // Deletes this.
}

base::FilePath ToastNotification::WriteIconFile(
    const NotificationContent& content) {
  const SkBitmap& icon = content.icon;
  // A missing icon, like a failed encoding or write below, gives an empty path; the toast is then
  // built without an image instead of failing.
  if (icon.width() <= 0 || icon.height() <= 0 || !icon.getPixels()) {
    return base::FilePath();
  }
  // The same icon URL gives the same name, so its file is overwritten rather than piling up. An
  // icon without a valid URL is named by the current time in microseconds.
  std::string name =
      content.icon_url.is_valid()
          ? Md5Hex(content.icon_url.spec())
          : std::to_string(
                base::Time::Now().ToDeltaSinceWindowsEpoch().InMicroseconds());
  name += ".png";
  const base::FilePath path = hub_->temp_dir().Append(name);
  std::vector<uint8_t> png;
  if (!gfx::PNGCodec::EncodeBGRASkBitmap(icon, false, &png) || png.empty()) {
    return base::FilePath();
  }
  if (!base::WriteFile(
          path, std::string_view(reinterpret_cast<const char*>(png.data()),
                                 png.size()))) {
    return base::FilePath();
  }
  return path;
}

HRESULT ToastNotification::ShowInternal(const NotificationContent& content) {
  // 1. The document.
  win::ComPtr<IXmlDocument> document;
  // A local, so it can still be returned after Fail has deleted this object. Every error branch
  // below must return right after Fail without using a member.
  HRESULT hr = S_OK;
  // Ready-made XML wins: title, message, icon, timeout type and silence are then ignored, and no
  // icon file is written.
  if (!content.toast_xml.empty()) {
    hr = LoadDocument(content.toast_xml, &document);
  } else {
    const base::FilePath icon = WriteIconFile(content);
    hr = LoadDocument(BuildToastXml(content.title, content.message, icon,
                                    content.timeout_type, content.silent),
                      &document);
  }
  if (hr < 0) {
    Fail(win_names::kToastLoadXmlFailed, hr);
    return hr;
  }
  // 2, 3. The toast class's factory.
  ScopedHString class_name;
  if (!class_name.Create(kToastClass)) {
    Fail(win_names::kToastClassNameFailed, E_FAIL, false);
    return E_FAIL;
  }
  win::ComPtr<IToastNotificationFactory> factory;
  hr = RoGetActivationFactory(
      class_name.get(), IID_IToastNotificationFactory,
      reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
  if (hr < 0) {
    Fail(win_names::kToastFactoryFailed, hr);
    return hr;
  }
  // 4. The toast.
  hr = factory->CreateToastNotification(document.Get(),
                                        toast_.ReleaseAndGetAddressOf());
  if (hr < 0) {
    Fail(win_names::kToastCreateFailed, hr);
    return hr;
  }
  // 5-7. Its group and tag.
  win::ComPtr<IToastNotification2> toast2;
  // Group and tag are set through this newer interface of the same toast, and before showing, so
  // that Remove can find the entry by them.
  hr = toast_->QueryInterface(
      IID_IToastNotification2,
      reinterpret_cast<void**>(toast2.ReleaseAndGetAddressOf()));
  if (hr < 0) {
    Fail(win_names::kToastInterfaceFailed, hr);
    return hr;
  }
  ScopedHString group, tag;
  if (!group.Create(win_names::kToastGroup) || !tag.Create(Tag())) {
    Fail(win_names::kToastGroupFailed, E_FAIL);
    return E_FAIL;
  }
  hr = toast2->put_Group(group.get());
  if (hr < 0) {
    Fail(win_names::kToastGroupFailed, hr);
    return hr;
  }
  hr = toast2->put_Tag(tag.get());
  if (hr < 0) {
    Fail(win_names::kToastTagFailed, hr);
    return hr;
  }
  // 8. The handlers, stopping at the first refusal.
  *event_handler_.ReleaseAndGetAddressOf() = new ToastEventHandler(
      GetWeakPtr(), base::SingleThreadTaskRunner::GetCurrentDefault());
  // The handler starts with a count of one, which event_handler_ took over without AddRef.
  // Registering before Show means that no early event is missed.
  hr = toast_->add_Activated(event_handler_.Get(), &activated_token_);
  if (hr >= 0) {
    hr = toast_->add_Dismissed(event_handler_.Get(), &dismissed_token_);
  }
  if (hr >= 0) {
    hr = toast_->add_Failed(event_handler_.Get(), &failed_token_);
  }
  if (hr < 0) {
    Fail(win_names::kToastHandlersFailed, hr);
    return hr;
  }
  // 9. Shown through the process's notifier.
  hr = Platform().notifier ? Platform().notifier->Show(toast_.Get()) : E_FAIL;
  // A missing notifier arrives here as E_FAIL and is reported like a refused call.
  if (hr < 0) {
    Fail(win_names::kToastShowFailed, hr);
    return hr;
  }
  return S_OK;
}

ToastEventHandler::ToastEventHandler(
    base::WeakPtr<PlatformNotification> notification,
    scoped_refptr<base::SingleThreadTaskRunner> ui_runner)
    : notification_(std::move(notification)),
      ui_runner_(std::move(ui_runner)) {}

ToastEventHandler::~ToastEventHandler() = default;

HRESULT ToastEventHandler::QueryInterface(const IID& iid, void** object) {
  if (!object) {
    return E_POINTER;
  }
  // The three bases each contain an IUnknown; answering it through the same one every time keeps
  // the object's COM identity stable.
  if (iid == IID_IUnknown || iid == IID_ToastActivatedHandler) {
    *object = static_cast<IToastActivatedHandler*>(this);
  } else if (iid == IID_ToastDismissedHandler) {
    *object = static_cast<IToastDismissedHandler*>(this);
  } else if (iid == IID_ToastFailedHandler) {
    *object = static_cast<IToastFailedHandler*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG ToastEventHandler::AddRef() {
  // A failed exchange reloads count, so the loop retries with the fresh value. At 0x7FFFFFFF the
  // count sticks instead of growing.
  ULONG count = references_.load();
  while (count != 0x7FFFFFFF &&
         !references_.compare_exchange_weak(count, count + 1)) {
  }
  return count == 0x7FFFFFFF ? count : count + 1;
}

ULONG ToastEventHandler::Release() {
  ULONG count = references_.load();
  while (true) {
    if (count == 0x7FFFFFFF) {
      return 0x7FFFFFFE;  // A saturated count stays.
    }
    if (references_.compare_exchange_weak(count, count - 1)) {
      break;
    }
  }
  // count is the value before the decrement: going from 1 to 0 deletes, going from 2 to 1 returns
  // 1. After the delete only this local may be read.
  if (count == 1) {
    delete this;
  }
  return count - 1;
}

// The handlers run on platform threads: they only post to the UI thread.
HRESULT ToastEventHandler::Invoke(IToastNotification* /*sender*/,
                                  IInspectable* /*args*/) {
  // The weak pointer is resolved when the task runs on the UI thread; if the notification is gone
  // by then, the task does nothing.
  ui_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&PlatformNotification::NotifyClicked, notification_));
  DebugLog(win_names::kToastActivated);
  return S_OK;
}

HRESULT ToastEventHandler::Invoke(IToastNotification* /*sender*/,
                                  IToastDismissedEventArgs* /*args*/) {
  // The event's arguments are not read, so a timeout and a closing by the user are reported alike.
  ui_runner_->PostTask(FROM_HERE,
                       base::BindOnce(&PlatformNotification::NotifyDismissed,
                                      notification_, false));
  DebugLog(win_names::kToastDismissed);
  return S_OK;
}

HRESULT ToastEventHandler::Invoke(IToastNotification* /*sender*/,
                                  IToastFailedEventArgs* args) {
  // With no arguments the code stays S_OK and the message ends in 0.
  HRESULT code = S_OK;
  if (args) {
    args->get_ErrorCode(&code);
  }
  std::string message(win_names::kToastFailedEvent);
  message += std::to_string(code);
  ui_runner_->PostTask(FROM_HERE,
                       base::BindOnce(&PlatformNotification::NotifyFailed,
                                      notification_, message));
  DebugLog(message);
  return S_OK;
}

bool InitializeToastNotifier(ToastAppIdGetter app_id) {
  // The result is ignored because the thread may already be initialised, even in another mode; if
  // the runtime is really unusable, the factory call below fails.
  std::ignore = RoInitialize(RO_INIT_MULTITHREADED);
  ScopedHString class_name;
  if (!class_name.Create(kManagerClass)) {
    return false;
  }
  ToastPlatform& platform = Platform();
  platform.manager.Reset();
  if (RoGetActivationFactory(
          class_name.get(), IID_IToastNotificationManagerStatics,
          reinterpret_cast<void**>(platform.manager.ReleaseAndGetAddressOf())) <
      0) {
    return false;
  }
  // A packaged process has its identity from the package, so the getter is not asked.
  if (IsRunningPackaged()) {
    platform.notifier.Reset();
    return platform.manager->CreateToastNotifier(
               platform.notifier.ReleaseAndGetAddressOf()) >= 0;
  }
  // A null getter counts as an empty id, and without an id an unpackaged process gets no notifier.
  const std::u16string id = app_id ? app_id() : std::u16string();
  ScopedHString id_string;
  if (id.empty() || !id_string.Create(id)) {
    return false;
  }
  platform.notifier.Reset();
  return platform.manager->CreateToastNotifierWithId(
             id_string.get(), platform.notifier.ReleaseAndGetAddressOf()) >= 0;
}

std::unique_ptr<NotificationHub> CreateNotificationHub(
    ToastAppIdGetter app_id) {
  if (!InitializeToastNotifier(app_id)) {
    return nullptr;
  }
  auto hub = std::make_unique<ToastNotificationHub>(app_id);
  // A hub without its folder is not handed out, so its notifications can rely on temp_dir().
  if (!hub->CreateTempDir()) {
    return nullptr;
  }
  DebugLog(win_names::kToastHubCreated);
  return hub;
}

}  // namespace vireo
