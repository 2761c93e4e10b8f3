#ifndef SRC_UI_NOTIFICATION_NOTIFICATION_WRAPPER_H_
#define SRC_UI_NOTIFICATION_NOTIFICATION_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/gfx/image.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/notification_hub.h"

namespace vireo {

// The native object behind a script Notification: its options, and at
// most one platform notification at a time, whose reports become events.
// Lives as long as its wrapper. UI thread only.
class NotificationWrapper : public WrappedObjectBase,
                            public ExitCleanupRegistrant,
                            public NotificationDelegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);
  // Whether the platform can show notifications; a presenter that could
  // not be made is tried again at the next call.
  static bool IsSupported();

  NotificationWrapper(const NotificationWrapper&) = delete;
  NotificationWrapper& operator=(const NotificationWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // NotificationDelegate:
  void OnFailed(const std::string& error) override;
  void OnAction(int index) override;
  void OnReplied(const std::string& reply) override;
  void OnClicked() override;
  void OnClosed() override;
  void OnShown() override;

 private:
  static void New(gin::Arguments* args);
  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  NotificationWrapper();
  ~NotificationWrapper() override;

  void ReadOptions(v8::Isolate* isolate, v8::Local<v8::Object> options);
  void Emit(std::string_view name);
  template <typename Value>
  void EmitWith(std::string_view name, const Value& value);

  // Script methods and accessors.
  void Show();
  void Close();
  std::u16string GetTitle() { return title_; }
  void SetTitle(const std::u16string& value) { title_ = value; }
  std::u16string GetSubtitle() { return subtitle_; }
  void SetSubtitle(const std::u16string& value) { subtitle_ = value; }
  std::u16string GetBody() { return body_; }
  void SetBody(const std::u16string& value) { body_ = value; }
  bool GetSilent() { return silent_; }
  void SetSilent(bool value) { silent_ = value; }
  bool GetHasReply() { return has_reply_; }
  void SetHasReply(bool value) { has_reply_ = value; }
  std::u16string GetTimeoutType() { return timeout_type_; }
  void SetTimeoutType(const std::u16string& value) { timeout_type_ = value; }
  std::u16string GetReplyPlaceholder() { return reply_placeholder_; }
  void SetReplyPlaceholder(const std::u16string& value) {
    reply_placeholder_ = value;
  }
  std::u16string GetUrgency() { return urgency_; }
  void SetUrgency(const std::u16string& value) { urgency_ = value; }
  std::u16string GetSound() { return sound_; }
  void SetSound(const std::u16string& value) { sound_ = value; }
  v8::Local<v8::Value> GetActions(v8::Isolate* isolate);
  void SetActions(gin::Arguments* args, v8::Local<v8::Value> value);
  std::u16string GetCloseButtonText() { return close_button_text_; }
  void SetCloseButtonText(const std::u16string& value) {
    close_button_text_ = value;
  }
  std::u16string GetToastXml() { return toast_xml_; }
  void SetToastXml(const std::u16string& value) { toast_xml_ = value; }

  std::u16string title_;
  std::u16string subtitle_;
  std::u16string body_;
  gfx::Image icon_;
  bool silent_ = false;
  bool has_reply_ = false;
  std::u16string timeout_type_;
  std::u16string reply_placeholder_;
  std::u16string sound_;
  std::u16string urgency_;
  std::vector<NotificationAction> actions_;
  std::u16string close_button_text_;
  std::u16string toast_xml_;
  NotificationHub* presenter_ = nullptr;  // Not owned; may be null.
  base::WeakPtr<PlatformNotification> notification_;
};

// Plain reads of one property (the prototype chain and getters apply):
// false, the output unchanged, when the read throws or the value does not
// convert. An absent key reads as false for the boolean.
bool PlainDictionaryGetBool(v8::Isolate* isolate,
                            v8::Local<v8::Object> object,
                            std::string_view key,
                            bool* out);
bool PlainDictionaryGetU16String(v8::Isolate* isolate,
                                 v8::Local<v8::Object> object,
                                 std::string_view key,
                                 std::u16string* out);
// An array of {type, text} objects; one bad element fails the whole list,
// which is then left as it was.
bool ConvertV8ToNotificationActions(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    std::vector<NotificationAction>* out);
v8::Local<v8::Value> ConvertNotificationActionsToV8(
    v8::Isolate* isolate,
    const std::vector<NotificationAction>& actions);

// Links the notification module into Node.js's bindings; browser process.
void RegisterNotificationModule();
// Links the toasts' test controls.
void RegisterNotificationTestingModule();

}  // namespace vireo

#endif  // SRC_UI_NOTIFICATION_NOTIFICATION_WRAPPER_H_
