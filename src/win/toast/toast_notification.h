#ifndef SRC_WIN_TOAST_TOAST_NOTIFICATION_H_
#define SRC_WIN_TOAST_TOAST_NOTIFICATION_H_

#include <atomic>
#include <memory>
#include <string>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/win/com_ptr.h"
#include "platform/win/toast_notifications.h"
#include "src/browser/notification_hub.h"

namespace vireo {

// The process's application user-model id, as the application module
// keeps it; the toasts of an unpackaged process are filed under it.
using ToastAppIdGetter = std::u16string (*)();

// The platform presenter: toasts through the process-wide notifier, their
// icons as PNG files in a temporary folder of its own, deleted with it. UI
// thread only.
class ToastNotificationHub : public NotificationHub {
 public:
  explicit ToastNotificationHub(ToastAppIdGetter app_id);
  ~ToastNotificationHub() override;

  bool CreateTempDir();
  const base::FilePath& temp_dir() const { return temp_dir_.GetPath(); }
  std::u16string GetAppId() const { return app_id_(); }

 protected:
  std::unique_ptr<PlatformNotification> CreatePlatformNotification(
      NotificationDelegate* delegate) override;

 private:
  const ToastAppIdGetter app_id_;
  base::ScopedTempDir temp_dir_;
};

class ToastEventHandler;

// One toast. Its events come on platform threads and reach the core's
// reports through tasks posted to the UI thread.
class ToastNotification : public PlatformNotification {
 public:
  ToastNotification(NotificationDelegate* delegate, ToastNotificationHub* hub);
  ~ToastNotification() override;

  // PlatformNotification:
  void Show(const NotificationContent& content) override;
  void Dismiss() override;
  void Remove() override;

 private:
  // On failure the notification is reported failed and deleted.
  HRESULT ShowInternal(const NotificationContent& content);
  void Fail(std::string_view text, HRESULT result, bool with_result = true);
  // The icon as a PNG file in the hub's folder; empty when there is none.
  base::FilePath WriteIconFile(const NotificationContent& content);
  std::u16string Tag() const;

  ToastNotificationHub* const hub_;
  EventRegistrationToken activated_token_{};
  EventRegistrationToken dismissed_token_{};
  EventRegistrationToken failed_token_{};
  win::ComPtr<ToastEventHandler> event_handler_;
  win::ComPtr<IToastNotification> toast_;
};

// The three handlers of one toast in one object; holds its notification
// weakly and posts every event to the UI thread.
class ToastEventHandler : public IToastActivatedHandler,
                          public IToastDismissedHandler,
                          public IToastFailedHandler {
 public:
  ToastEventHandler(base::WeakPtr<PlatformNotification> notification,
                    scoped_refptr<base::SingleThreadTaskRunner> ui_runner);

  // IUnknown (of all three):
  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Invoke(IToastNotification* sender, IInspectable* args) override;
  HRESULT Invoke(IToastNotification* sender,
                 IToastDismissedEventArgs* args) override;
  HRESULT Invoke(IToastNotification* sender,
                 IToastFailedEventArgs* args) override;

 private:
  ~ToastEventHandler() override;

  const base::WeakPtr<PlatformNotification> notification_;
  const scoped_refptr<base::SingleThreadTaskRunner> ui_runner_;
  std::atomic<ULONG> references_{1};
};

// Makes the process-wide notifier: without an application id for a
// packaged process, else with `app_id`.
bool InitializeToastNotifier(ToastAppIdGetter app_id);
// The presenter, or null when toasts cannot be shown (no notifier, no
// folder).
std::unique_ptr<NotificationHub> CreateNotificationHub(ToastAppIdGetter app_id);

}  // namespace vireo

#endif  // SRC_WIN_TOAST_TOAST_NOTIFICATION_H_
