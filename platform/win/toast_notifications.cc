/*
 * Stands in for the toast and XML parts of the Windows Runtime inside the process.
 * RoGetActivationFactory and RoActivateInstance turn a class name into a manager, a toast factory
 * or a document; the manager makes notifiers, the factory copies a document's text into a toast,
 * and a notifier journals and keeps what it shows. Failures, journal, shown toasts and package
 * name sit in one shared ToastWorld, whose lock is taken before a toast's own wherever both are
 * held. A document has to load its XML before a toast is made from it.
 */
#include "platform/win/toast_notifications.h"

#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/com_ptr.h"

namespace {

constexpr char16_t kManagerClass[] =
    u"Windows.UI.Notifications.ToastNotificationManager";
constexpr char16_t kToastClass[] =
    u"Windows.UI.Notifications.ToastNotification";
constexpr char16_t kXmlDocumentClass[] = u"Windows.Data.Xml.Dom.XmlDocument";

std::u16string ToText(HSTRING text) {
  uint32_t length = 0;
  LPCWSTR buffer = WindowsGetStringRawBuffer(text, &length);
  return buffer ? std::u16string(buffer, length) : std::u16string();
}

class Toast;

// Everything the platform keeps; guarded, for handlers fire elsewhere.
struct ToastWorld {
  // Guards everything below except `handlers`. It is not recursive, so Failure and Journal, which
  // lock it themselves, must be called before a method takes it.
  std::mutex lock;
  std::map<win::ToastStep, HRESULT> failures;
  std::optional<std::u16string> package_family_name;
  std::vector<win::ToastRequest> journal;
  std::vector<win::ComPtr<Toast>> shown;
  // Atomic because it changes under the locks of separate toasts, or under none in a toast's
  // destructor.
  std::atomic<int> handlers{0};
  int64_t next_token = 1;
};

ToastWorld& World() {
  // Allocated once and not destroyed, so a toast released late, during process exit, can still
  // reach the handler count.
  static ToastWorld* world = new ToastWorld;
  return *world;
}

// The result set for `step`, or S_OK. Callers treat any non-zero result as a failure, so a step
// set to S_OK runs as though it had no entry.
HRESULT Failure(win::ToastStep step) {
  std::lock_guard<std::mutex> guard(World().lock);
  auto it = World().failures.find(step);
  return it == World().failures.end() ? S_OK : it->second;
}

void Journal(win::ToastRequest request) {
  std::lock_guard<std::mutex> guard(World().lock);
  World().journal.push_back(std::move(request));
}

// Reference counting shared by every object here.
template <typename... Interfaces>
class Object : public Interfaces... {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  virtual ~Object() = default;

  // Answers for `iid` among `candidates` (an IID and the pointer to hand
  // out).
  HRESULT Answer(const IID& iid,
                 void** object,
                 std::initializer_list<std::pair<IID, void*>> candidates) {
    if (!object) {
      return E_POINTER;
    }
    for (const auto& [candidate, pointer] : candidates) {
      if (candidate == iid) {
        *object = pointer;
        AddRef();
        return S_OK;
      }
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  // Starts at one for the creator: a new object goes straight to its owner without a further
  // AddRef.
  std::atomic<ULONG> references_{1};
};

// Uses libxml2 only to judge whether the text is well formed; what it stores is the source text.
class XmlDocument final : public Object<IXmlDocument, IXmlDocumentIO> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    // There are two IUnknown bases. IUnknown is answered through the first, so asking either
    // interface gives the same identity pointer, and each cast adjusts to the right base before
    // the type is lost in void*.
    return Answer(iid, object,
                  {{IID_IUnknown, static_cast<IXmlDocument*>(this)},
                   {IID_IXmlDocument, static_cast<IXmlDocument*>(this)},
                   {IID_IXmlDocumentIO, static_cast<IXmlDocumentIO*>(this)}});
  }
  ULONG AddRef() override { return Object::AddRef(); }
  ULONG Release() override { return Object::Release(); }

  HRESULT LoadXml(HSTRING xml) override {
    const std::string text = base::UTF16ToUTF8(ToText(xml));
    // The options forbid network access and keep libxml2 from printing errors and warnings; a null
    // result alone reports the failure.
    xmlDocPtr document = xmlReadMemory(
        text.data(), static_cast<int>(text.size()), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A failed load returns before `xml_` is written, so text from an earlier load stays.
    if (!document) {
      return static_cast<HRESULT>(0xC00CE556);  // The parser's error.
    }
    xmlFreeDoc(document);
    xml_ = ToText(xml);
    return S_OK;
  }
  const std::u16string& xml() const { return xml_; }

 private:
  std::u16string xml_;
};

class FailedArgs final : public Object<IToastFailedEventArgs> {
 public:
  explicit FailedArgs(HRESULT code) : code_(code) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(iid, object, {{IID_IUnknown, this}});
  }
  HRESULT get_ErrorCode(HRESULT* code) override {
    *code = code_;
    return S_OK;
  }

 private:
  const HRESULT code_;
};

class DismissedArgs final : public Object<IToastDismissedEventArgs> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(iid, object, {{IID_IUnknown, this}});
  }
};

// Fixed XML, plus a tag, a group and three event slots that may change on any thread under
// `lock_`. Handlers are copied out under the lock and invoked without it, so a handler may call
// back into its own toast.
class Toast final : public Object<IToastNotification, IToastNotification2> {
 public:
  explicit Toast(std::u16string xml) : xml_(std::move(xml)) {}

  HRESULT QueryInterface(const IID& iid, void** object) override {
    // Only the second interface can be made to fail here; a request for IUnknown still succeeds.
    if (iid == IID_IToastNotification2) {
      if (HRESULT failure = Failure(win::ToastStep::kQueryToast2)) {
        *object = nullptr;
        return failure;
      }
    }
    return Answer(
        iid, object,
        {{IID_IUnknown, static_cast<IToastNotification*>(this)},
         {IID_IToastNotification2, static_cast<IToastNotification2*>(this)}});
  }
  ULONG AddRef() override { return Object::AddRef(); }
  ULONG Release() override { return Object::Release(); }

  HRESULT add_Activated(IToastActivatedHandler* handler,
                        EventRegistrationToken* token) override {
    return Add(win::ToastStep::kAddActivated, handler, &activated_, token);
  }
  HRESULT remove_Activated(EventRegistrationToken token) override {
    return Remove(&activated_, token);
  }
  HRESULT add_Dismissed(IToastDismissedHandler* handler,
                        EventRegistrationToken* token) override {
    return Add(win::ToastStep::kAddDismissed, handler, &dismissed_, token);
  }
  HRESULT remove_Dismissed(EventRegistrationToken token) override {
    return Remove(&dismissed_, token);
  }
  HRESULT add_Failed(IToastFailedHandler* handler,
                     EventRegistrationToken* token) override {
    return Add(win::ToastStep::kAddFailed, handler, &failed_, token);
  }
  HRESULT remove_Failed(EventRegistrationToken token) override {
    return Remove(&failed_, token);
  }
  HRESULT put_Tag(HSTRING tag) override {
    if (HRESULT failure = Failure(win::ToastStep::kPutTag)) {
      return failure;
    }
    std::lock_guard<std::mutex> guard(lock_);
    tag_ = ToText(tag);
    return S_OK;
  }
  HRESULT put_Group(HSTRING group) override {
    if (HRESULT failure = Failure(win::ToastStep::kPutGroup)) {
      return failure;
    }
    std::lock_guard<std::mutex> guard(lock_);
    group_ = ToText(group);
    return S_OK;
  }

  std::u16string tag() {
    std::lock_guard<std::mutex> guard(lock_);
    return tag_;
  }
  std::u16string group() {
    std::lock_guard<std::mutex> guard(lock_);
    return group_;
  }
  // Needs no lock, unlike tag and group, because `xml_` is const from construction on.
  const std::u16string& xml() const { return xml_; }

  // Holds at most one handler per event; adding another replaces it.
  template <typename Handler>
  struct Slot {
    win::ComPtr<Handler> handler;
    int64_t token = 0;
  };

  win::ComPtr<IToastActivatedHandler> activated() { return Get(&activated_); }
  win::ComPtr<IToastDismissedHandler> dismissed() { return Get(&dismissed_); }
  win::ComPtr<IToastFailedHandler> failed() { return Get(&failed_); }

 private:
  // Takes no lock, for the last reference is gone. Each slot still filled gives back its one
  // count, so the total stays right when a toast dies with handlers attached.
  ~Toast() override {
    for (bool attached : {static_cast<bool>(activated_.handler),
                          static_cast<bool>(dismissed_.handler),
                          static_cast<bool>(failed_.handler)}) {
      if (attached) {
        --World().handlers;
      }
    }
  }

  template <typename Handler>
  HRESULT Add(win::ToastStep step,
              Handler* handler,
              Slot<Handler>* slot,
              EventRegistrationToken* token) {
    if (HRESULT failure = Failure(step)) {
      return failure;
    }
    if (!handler || !token) {
      return E_POINTER;
    }
    int64_t next_token = 0;
    {
      // Never under the toast's own lock: the world's is taken first.
      std::lock_guard<std::mutex> world_guard(World().lock);
      // Drawn from one counter for all toasts and events, starting at 1, so a token given for one
      // slot does not match another.
      next_token = World().next_token++;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The total counts filled slots, not calls. With an activated and a failed handler a toast
    // adds 2; replacing the activated one keeps 2, and removing the failed one leaves 1.
    if (!slot->handler) {
      ++World().handlers;
    }
    slot->handler = win::ComPtr<Handler>(handler);
    slot->token = next_token;
    token->value = slot->token;
    return S_OK;
  }
  template <typename Handler>
  HRESULT Remove(Slot<Handler>* slot, EventRegistrationToken token) {
    // Declared before the guard, so it is destroyed after the unlock. Should it hold the last
    // reference, the handler's destructor runs without `lock_` and may call this toast.
    win::ComPtr<Handler> dropped;
    std::lock_guard<std::mutex> guard(lock_);
    // A token from before a replacement no longer matches: if the first add gave 5 and the second
    // 6, only 6 removes the handler.
    if (!slot->handler || slot->token != token.value) {
      return E_INVALIDARG;
    }
    dropped = std::move(slot->handler);
    --World().handlers;
    return S_OK;
  }
  template <typename Handler>
  win::ComPtr<Handler> Get(Slot<Handler>* slot) {
    std::lock_guard<std::mutex> guard(lock_);
    return slot->handler;
  }

  std::mutex lock_;
  const std::u16string xml_;
  std::u16string tag_;
  std::u16string group_;
  Slot<IToastActivatedHandler> activated_;
  Slot<IToastDismissedHandler> dismissed_;
  Slot<IToastFailedHandler> failed_;
};

class ToastFactory final : public Object<IToastNotificationFactory> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(
        iid, object,
        {{IID_IUnknown, this}, {IID_IToastNotificationFactory, this}});
  }
  HRESULT CreateToastNotification(IXmlDocument* content,
                                  IToastNotification** toast) override {
    if (HRESULT failure = Failure(win::ToastStep::kCreateToast)) {
      return failure;
    }
    // `content` has to be an XmlDocument from RoActivateInstance, since the downcast below is
    // unchecked. The toast copies the text, so loading other XML into the document later does not
    // alter it.
    if (!content || !toast) {
      return E_POINTER;
    }
    *toast = new Toast(static_cast<XmlDocument*>(content)->xml());
    return S_OK;
  }
};

class Notifier final : public Object<IToastNotifier> {
 public:
  explicit Notifier(std::u16string application_id)
      : application_id_(std::move(application_id)) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(iid, object, {{IID_IUnknown, this}});
  }
  HRESULT Show(IToastNotification* toast) override {
    if (HRESULT failure = Failure(win::ToastStep::kShow)) {
      return failure;
    }
    auto* shown = static_cast<Toast*>(toast);
    // Comes before the guard because Journal locks the world itself. A Show that was made to fail
    // leaves no entry.
    Journal(
        {"Show", application_id_, shown->xml(), shown->group(), shown->tag()});
    std::lock_guard<std::mutex> guard(World().lock);
    // This reference keeps the toast alive after the caller drops its own. Showing one toast twice
    // stores it twice, and each Hide removes the oldest entry.
    World().shown.push_back(win::ComPtr<Toast>(shown));
    return S_OK;
  }
  HRESULT Hide(IToastNotification* toast) override {
    auto* hidden = static_cast<Toast*>(toast);
    Journal({"Hide", application_id_, {}, hidden->group(), hidden->tag()});
    // Outlives the guard below, so a last release, with the toast's destructor and its handlers'
    // releases, happens outside the world's lock. A handler that called back into this code from
    // there would otherwise deadlock.
    win::ComPtr<Toast> dropped;
    std::lock_guard<std::mutex> guard(World().lock);
    auto& shown = World().shown;
    auto it = std::find_if(shown.begin(), shown.end(), [hidden](const auto& t) {
      return t.Get() == hidden;
    });
    if (it != shown.end()) {
      dropped = std::move(*it);
      shown.erase(it);
    }
    return S_OK;
  }

 private:
  const std::u16string application_id_;
};

class History final : public Object<IToastNotificationHistory> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(iid, object, {{IID_IUnknown, this}});
  }
  HRESULT RemoveGroupedTagWithId(HSTRING tag,
                                 HSTRING group,
                                 HSTRING application_id) override {
    Journal({"RemoveGroupedTagWithId",
             ToText(application_id),
             {},
             ToText(group),
             ToText(tag)});
    return S_OK;
  }
};

class Manager final : public Object<IToastNotificationManagerStatics,
                                    IToastNotificationManagerStatics2> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return Answer(
        iid, object,
        {{IID_IUnknown, static_cast<IToastNotificationManagerStatics*>(this)},
         {IID_IToastNotificationManagerStatics,
          static_cast<IToastNotificationManagerStatics*>(this)},
         {IID_IToastNotificationManagerStatics2,
          static_cast<IToastNotificationManagerStatics2*>(this)}});
  }
  ULONG AddRef() override { return Object::AddRef(); }
  ULONG Release() override { return Object::Release(); }

  HRESULT CreateToastNotifier(IToastNotifier** notifier) override {
    return Create(u"", "CreateToastNotifier", notifier);
  }
  HRESULT CreateToastNotifierWithId(HSTRING application_id,
                                    IToastNotifier** notifier) override {
    return Create(ToText(application_id), "CreateToastNotifierWithId",
                  notifier);
  }
  HRESULT get_History(IToastNotificationHistory** history) override {
    *history = new History;
    return S_OK;
  }

 private:
  HRESULT Create(std::u16string application_id,
                 const char* method,
                 IToastNotifier** notifier) {
    if (HRESULT failure = Failure(win::ToastStep::kCreateNotifier)) {
      return failure;
    }
    // Comes before the move below, which may leave `application_id` empty.
    Journal({method, application_id, {}, {}, {}});
    *notifier = new Notifier(std::move(application_id));
    return S_OK;
  }
};

// The toast shown last with `tag`.
win::ComPtr<Toast> FindShown(const std::u16string& tag) {
  // The copied reference keeps the toast alive even if it is hidden before the caller uses it.
  // Reading a tag here takes the toast's lock inside the world's, the order Add has to respect.
  std::lock_guard<std::mutex> guard(World().lock);
  // Newest first: with tags a, b, a shown in that order, a search for a gives the third toast.
  for (auto it = World().shown.rbegin(); it != World().shown.rend(); ++it) {
    if ((*it)->tag() == tag) {
      return *it;
    }
  }
  return {};
}

// The platform's events come on a thread of their own.
template <typename Fire>
bool FireOnPlatformThread(const std::u16string& tag, Fire fire) {
  win::ComPtr<Toast> toast = FindShown(tag);
  if (!toast) {
    return false;
  }
  std::thread thread([toast, fire] { fire(toast.Get()); });
  // Waiting makes the handler's effects visible to the test on return. The calling thread must not
  // hold a lock that the handler needs, or both wait forever.
  thread.join();
  // True means a toast was found, whether or not a handler was attached.
  return true;
}

}  // namespace

HRESULT RoInitialize(int /*type*/) {
  return S_OK;
}

HRESULT RoGetActivationFactory(HSTRING class_id,
                               const IID& iid,
                               void** factory) {
  if (!factory) {
    return E_POINTER;
  }
  *factory = nullptr;
  const std::u16string name = ToText(class_id);
  if (name == kManagerClass) {
    if (HRESULT failure = Failure(win::ToastStep::kManagerFactory)) {
      return failure;
    }
    // The local reference is dropped on return. With a supported `iid` the count goes from 1 to 2
    // and back to 1, held by the caller; with another it falls to 0 and the manager is destroyed.
    win::ComPtr<Manager> manager;
    *manager.ReleaseAndGetAddressOf() = new Manager;
    return manager->QueryInterface(iid, factory);
  }
  if (name == kToastClass) {
    if (HRESULT failure = Failure(win::ToastStep::kToastFactory)) {
      return failure;
    }
    win::ComPtr<ToastFactory> toast_factory;
    *toast_factory.ReleaseAndGetAddressOf() = new ToastFactory;
    return toast_factory->QueryInterface(iid, factory);
  }
  return REGDB_E_CLASSNOTREG;
}

// The document starts with one reference, which passes to the caller. It derives from IUnknown
// twice, so the cast names the base to convert through; without it the conversion would be
// ambiguous.
HRESULT RoActivateInstance(HSTRING class_id, IInspectable** instance) {
  if (!instance) {
    return E_POINTER;
  }
  *instance = nullptr;
  if (ToText(class_id) != kXmlDocumentClass) {
    return REGDB_E_CLASSNOTREG;
  }
  if (HRESULT failure = Failure(win::ToastStep::kXmlActivation)) {
    return failure;
  }
  *instance = static_cast<IXmlDocument*>(new XmlDocument);
  return S_OK;
}

LONG GetPackageFamilyName(HANDLE /*process*/, uint32_t* length, WCHAR* name) {
  std::lock_guard<std::mutex> guard(World().lock);
  if (!World().package_family_name || !length) {
    return APPMODEL_ERROR_NO_PACKAGE;
  }
  const std::u16string& family = *World().package_family_name;
  // Lengths count the terminator. For a family name of 10 characters, a call with length 0 gets
  // 122 and a length of 11; a second call with 11 copies 10 characters and the null. A null `name`
  // gives 122 at any length.
  if (*length < family.size() + 1 || !name) {
    *length = static_cast<uint32_t>(family.size() + 1);
    return 122;  // ERROR_INSUFFICIENT_BUFFER
  }
  std::copy(family.begin(), family.end(), name);
  name[family.size()] = u'\0';
  *length = static_cast<uint32_t>(family.size() + 1);
  return 0;
}

namespace win {

#if defined(VIREO_TESTING)
void FailToastStepForTesting(ToastStep step, HRESULT result) {
  std::lock_guard<std::mutex> guard(World().lock);
  World().failures[step] = result;
}

void ClearToastFailuresForTesting() {
  std::lock_guard<std::mutex> guard(World().lock);
  World().failures.clear();
}

void SetPackageFamilyNameForTesting(std::optional<std::u16string> name) {
  std::lock_guard<std::mutex> guard(World().lock);
  World().package_family_name = std::move(name);
}

const std::vector<ToastRequest>& ToastJournalForTesting() {
  return World().journal;
}

std::vector<std::u16string> ShownToastTagsForTesting() {
  std::lock_guard<std::mutex> guard(World().lock);
  std::vector<std::u16string> tags;
  for (const auto& toast : World().shown) {
    tags.push_back(toast->tag());
  }
  return tags;
}

bool FireToastActivatedForTesting(const std::u16string& tag) {
  return FireOnPlatformThread(tag, [](Toast* toast) {
    if (auto handler = toast->activated()) {
      handler->Invoke(toast, nullptr);
    }
  });
}

bool FireToastDismissedForTesting(const std::u16string& tag) {
  return FireOnPlatformThread(tag, [](Toast* toast) {
    if (auto handler = toast->dismissed()) {
      // Freed after Invoke returns unless the handler took a reference of its own.
      ComPtr<DismissedArgs> args;
      *args.ReleaseAndGetAddressOf() = new DismissedArgs;
      handler->Invoke(toast, args.Get());
    }
  });
}

bool FireToastFailedForTesting(const std::u16string& tag, HRESULT code) {
  return FireOnPlatformThread(tag, [code](Toast* toast) {
    if (auto handler = toast->failed()) {
      ComPtr<FailedArgs> args;
      *args.ReleaseAndGetAddressOf() = new FailedArgs(code);
      handler->Invoke(toast, args.Get());
    }
  });
}

int AttachedToastHandlersForTesting() {
  return World().handlers.load();
}
#endif

}  // namespace win
