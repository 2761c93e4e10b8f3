/*
 * Delivers an event to the listeners of a single world, although the window target in the document
 * realm is shared. FireAtWindowForWorld passes the hidden event to the realm's dispatchAt together
 * with a filter, and that filter, IsOwnListener, answers whether a given listener came from the
 * world. The world travels in the filter's data as its global object, and ownership is settled by
 * comparing the contexts in which the objects were created.
 */
#include "platform/blink/renderer/world_events.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Whether the hidden listener `info[0]` is one the world whose global is
// the data added: a hidden callback of one of its functions, or a copy of
// one of its handleEvent objects.
void IsOwnListener(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> realm = isolate->GetCurrentContext();
  DocumentRealm* document_realm = DocumentRealm::FromContext(realm);
  if (!document_realm || info.Length() < 1 || !info[0]->IsObject()) {
    info.GetReturnValue().Set(false);
    return;
  }
  v8::Local<v8::Object> listener = info[0].As<v8::Object>();
  // Functions and handleEvent objects keep the link to their original under different private
  // keys. A listener without that link yields undefined, fails the IsObject test below and counts
  // as foreign.
  v8::Local<v8::Private> key = listener->IsFunction()
                                   ? document_realm->callback_key()
                                   : document_realm->origin_key();
  v8::Local<v8::Value> holder;
  v8::Local<v8::Context> home;
  v8::Local<v8::Context> world;
  bool own = false;
  if (listener->GetPrivate(realm, key).ToLocal(&holder) && holder->IsObject() &&
      holder.As<v8::Object>()->InternalFieldCount() > 0) {
    v8::Local<v8::Value> original =
        holder.As<v8::Object>()->GetInternalField(0);
    own = original->IsObject() &&
          original.As<v8::Object>()->GetCreationContext().ToLocal(&home) &&
          info.Data().As<v8::Object>()->GetCreationContext().ToLocal(&world) &&
          home == world;
  }
  info.GetReturnValue().Set(own);
}

}  // namespace

bool FireAtWindowForWorld(DomWorld* world, v8::Local<v8::Object> event) {
  v8::Isolate* isolate = world->isolate();
  v8::Local<v8::Object> hidden = world->HiddenOf(event);
  if (hidden.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> filter;
  if (!v8::Function::New(realm, &IsOwnListener, world->context()->Global())
           .ToLocal(&filter)) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {world->hidden_window(), hidden, filter};
  v8::Local<v8::Value> not_cancelled;
  // Only a literal false means cancelled. If the call throws, ToLocal fails, try_catch holds the
  // exception and the event counts as not cancelled.
  return world->realm()->Call("dispatchAt", 3, argv).ToLocal(&not_cancelled) &&
         not_cancelled->IsFalse();
}

}  // namespace blink
