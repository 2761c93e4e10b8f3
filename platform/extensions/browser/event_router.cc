/*
 * Keeps one event router per browser context, created on demand as a keyed service, and passes
 * each broadcast synchronously to the registered observers.
 */
#include "platform/extensions/browser/event_router.h"

#include <utility>

#include "platform/base/functional/bind.h"

namespace extensions {

namespace {

// Only the address matters, as a unique key for the service; the value is not read.
const char kRouterKey = 0;

}  // namespace

Event::Event(int histogram_value,
             std::string event_name,
             base::Value::List args)
    : histogram_value(histogram_value),
      event_name(std::move(event_name)),
      event_args(std::move(args)) {}

Event::~Event() = default;

EventRouter::EventRouter() = default;
EventRouter::~EventRouter() = default;

// static
EventRouter* EventRouter::Get(content::BrowserContext* context) {
  return static_cast<EventRouter*>(context->GetKeyedService(
      &kRouterKey,
      base::BindOnce([]() -> std::unique_ptr<content::KeyedService> {
        return std::make_unique<EventRouter>();
      })));
}

void EventRouter::BroadcastEvent(std::unique_ptr<Event> event) {
  for (Observer& observer : observers_) {
    // The event is destroyed once the broadcast ends, so an observer that needs it later must copy
    // what it wants.
    observer.OnBroadcastEvent(*event);
  }
}

void EventRouter::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void EventRouter::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

}  // namespace extensions
