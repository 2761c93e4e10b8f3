#ifndef PLATFORM_BLINK_RENDERER_WORLD_EVENTS_H_
#define PLATFORM_BLINK_RENDERER_WORLD_EVENTS_H_

#include <v8-local-handle.h>
#include <v8-object.h>

namespace blink {

class DomWorld;

// Fires `event`, an event object of `world` (its wrapper of an event of
// the document realm), at the world's window, for the listeners `world`
// added alone. Events made per world (a storage change, a promise of the
// world left unhandled) go this way, since every world shares the one
// window target: through it, each world's listeners would get this
// world's objects. True when a listener cancelled the event. Needs a
// handle scope; the world's context need not be entered.
bool FireAtWindowForWorld(DomWorld* world, v8::Local<v8::Object> event);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORLD_EVENTS_H_
