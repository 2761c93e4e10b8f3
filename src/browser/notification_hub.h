#ifndef SRC_BROWSER_NOTIFICATION_HUB_H_
#define SRC_BROWSER_NOTIFICATION_HUB_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/network/url/gurl.h"
#include "platform/skia/sk_bitmap.h"

namespace vireo {

// One button of a notification.
struct NotificationAction {
  std::u16string type;
  std::u16string text;
};

// What a notification shows. Creators set both flags; the presenter of this
// platform reads the title, message, icon, timeout type, silent flag and
// toast XML only.
struct NotificationContent {
  NotificationContent();
  NotificationContent(const NotificationContent&);
  NotificationContent& operator=(const NotificationContent&);
  ~NotificationContent();

  std::u16string title;
  std::u16string subtitle;
  std::u16string message;
  std::string tag;  // A page notification's tag.
  bool silent;
  GURL icon_url;
  SkBitmap icon;  // Empty when there is none.
  bool has_reply;
  // "never" keeps the notification until the user acts.
  std::u16string timeout_type;
  std::u16string reply_placeholder;
  std::u16string sound;
  std::u16string urgency;
  std::vector<NotificationAction> actions;
  std::u16string close_button_text;
  // A complete platform document, shown as given when not empty.
  std::u16string toast_xml;
};

// How a notification's creator hears about it; every report comes on the
// UI thread.
class NotificationDelegate {
 public:
  // The notification is being destroyed, whatever ended it.
  virtual void OnDestroyed() {}
  virtual void OnFailed(const std::string& /*error*/) {}
  // Never raised on this platform.
  virtual void OnAction(int /*index*/) {}
  virtual void OnReplied(const std::string& /*reply*/) {}
  virtual void OnClicked() {}
  // The user dismissed it; it stays alive.
  virtual void OnClosed() {}
  virtual void OnShown() {}

 protected:
  virtual ~NotificationDelegate() = default;
};

class NotificationHub;

// One notification handed to the platform. Its hub owns it; every other
// holder keeps a weak pointer. UI thread only.
class PlatformNotification {
 public:
  PlatformNotification(NotificationDelegate* delegate,
                       NotificationHub* presenter);
  PlatformNotification(const PlatformNotification&) = delete;
  PlatformNotification& operator=(const PlatformNotification&) = delete;
  // Tells the delegate it is destroyed.
  virtual ~PlatformNotification();

  virtual void Show(const NotificationContent& content) = 0;
  // Takes it off the screen.
  virtual void Dismiss() = 0;
  // Takes it out of the platform's history, once the user dismissed it.
  virtual void Remove() = 0;

  // The platform's reports. Clicked and failed destroy the notification.
  void NotifyClicked();
  void NotifyDismissed(bool destroy);
  void NotifyFailed(const std::string& error);
  // Asks the hub to delete it.
  void Destroy();

  NotificationDelegate* delegate() const { return delegate_; }
  // Null stops every report.
  void set_delegate(NotificationDelegate* delegate) { delegate_ = delegate; }
  NotificationHub* presenter() const { return presenter_; }
  const std::string& notification_id() const { return notification_id_; }
  void set_notification_id(const std::string& id) { notification_id_ = id; }
  bool is_dismissed() const { return dismissed_; }
  base::WeakPtr<PlatformNotification> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  NotificationDelegate* delegate_;  // Not owned; may be null.
  NotificationHub* presenter_;      // Not owned.
  std::string notification_id_;
  bool dismissed_ = false;
  base::WeakPtrFactory<PlatformNotification> weak_factory_{this};
};

// The process's presenter: makes the platform's notifications and owns the
// live ones. UI thread only.
class NotificationHub {
 public:
  NotificationHub();
  NotificationHub(const NotificationHub&) = delete;
  NotificationHub& operator=(const NotificationHub&) = delete;
  // Deletes every live notification; each delegate hears it once.
  virtual ~NotificationHub();

  base::WeakPtr<PlatformNotification> CreateNotification(
      NotificationDelegate* delegate,
      const std::string& notification_id);
  // Deletes it when live; leaves any other pointer alone.
  void RemoveNotification(PlatformNotification* notification);
  // Dismisses the first live notification with exactly that id, then
  // deletes it (its delegate hears it destroyed).
  void CloseNotificationWithId(const std::string& notification_id);

  size_t live_count_for_testing() const { return live_.size(); }

 protected:
  virtual std::unique_ptr<PlatformNotification> CreatePlatformNotification(
      NotificationDelegate* delegate) = 0;

 private:
  std::set<PlatformNotification*> live_;  // Owned.
};

// Whether the environment asks for the notification code's informational
// log lines; read once per process.
bool NotificationDebugLogging();

}  // namespace vireo

#endif  // SRC_BROWSER_NOTIFICATION_HUB_H_
