/*
 * Gives script in a realm an object whose methods send IPC messages over that realm's own channel.
 * SetInterfaceChannelFinder has to run first; CreateForCurrentRealm then asks the finder for the
 * current context's channel and returns an empty handle without one. The script methods share one
 * remote and pass each call on to renderer_ipc_sends.
 */
#include "src/renderer/realm_ipc_object.h"

#include "src/bridge/method_binding.h"
#include "src/renderer/renderer_ipc_sends.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

// Only the realms' thread reads or writes it after start-up.
RealmIpcObject::InterfaceChannelFinder g_finder = nullptr;

}  // namespace

// Gin tells wrapped types apart by this object's address, so the class needs exactly one.
gin::WrapperInfo RealmIpcObject::kWrapperInfo;

// static
void RealmIpcObject::SetInterfaceChannelFinder(InterfaceChannelFinder finder) {
  g_finder = finder;
}

// static
v8::Local<v8::Object> RealmIpcObject::CreateForCurrentRealm(
    v8::Isolate* isolate) {
  // The finder gets the current context, so the caller must have entered the realm.
  mojo::AssociatedInterfaceChannel* channel =
      g_finder ? g_finder(isolate->GetCurrentContext()) : nullptr;
  if (!channel) {
    return {};
  }
  // Empty when the wrapper cannot be made; the object is then gone.
  return (new RealmIpcObject(channel))->EnsureWrapper(isolate, &kWrapperInfo);
}

// Takes a non-null channel, which the factory has checked, and binds the remote before script can
// call a method.
RealmIpcObject::RealmIpcObject(mojo::AssociatedInterfaceChannel* channel) {
  channel->GetAssociatedInterface(&remote_);
}

RealmIpcObject::~RealmIpcObject() {
  remote_.reset();
}

const char* RealmIpcObject::GetTypeName() {
  return renderer_names::kRealmIpcTypeName;
}

gin::ObjectTemplateBuilder RealmIpcObject::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true,
                                        renderer_names::kRealmIpcTypeName};
  using R = RealmIpcObject;
  // A generic lambda, so each member function passes through with the same options.
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(renderer_names::kSendMethod, method(&R::SendOneWay))
      .SetMethod(renderer_names::kSendSyncMethod, method(&R::SendBlocking))
      .SetMethod(renderer_names::kToEmbedderMethod,
                 method(&R::SendToEmbedderFrame))
      .SetMethod(renderer_names::kInvokeMethod, method(&R::Request))
      .SetMethod(renderer_names::kPostMessageMethod, method(&R::PostWithPorts));
}

// Hands over the raw callback info, so arguments and return value are dealt with in the send
// function. The methods below work the same way.
void RealmIpcObject::SendOneWay(gin::Arguments* args) {
  renderer_ipc_sends::SendOneWay(remote_, *args->function_info());
}

void RealmIpcObject::SendBlocking(gin::Arguments* args) {
  renderer_ipc_sends::SendBlocking(remote_, *args->function_info());
}

void RealmIpcObject::SendToEmbedderFrame(gin::Arguments* args) {
  renderer_ipc_sends::SendToEmbedderFrame(remote_, *args->function_info());
}

void RealmIpcObject::Request(gin::Arguments* args) {
  renderer_ipc_sends::Request(remote_, *args->function_info());
}

void RealmIpcObject::PostWithPorts(gin::Arguments* args) {
  renderer_ipc_sends::PostWithPorts(remote_, *args->function_info());
}

}  // namespace vireo
