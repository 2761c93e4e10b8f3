#ifndef PLATFORM_EXTENSIONS_BROWSER_EVENT_ROUTER_H_
#define PLATFORM_EXTENSIONS_BROWSER_EVENT_ROUTER_H_

#include <memory>
#include <string>

#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"

namespace extensions {

// One extension event: its name and arguments.
struct Event {
  Event(int histogram_value, std::string event_name, base::Value::List args);
  ~Event();

  int histogram_value;
  std::string event_name;
  base::Value::List event_args;
};

// The extension events of one browser context; observers (the renderer
// side, tests) hear each broadcast. UI thread.
class EventRouter : public content::KeyedService {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnBroadcastEvent(const Event& event) = 0;
  };

  EventRouter();
  ~EventRouter() override;

  // The router of `context`, made on first use; null once the context's
  // services are gone.
  static EventRouter* Get(content::BrowserContext* context);

  void BroadcastEvent(std::unique_ptr<Event> event);
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

 private:
  base::ObserverList<Observer> observers_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EVENT_ROUTER_H_
