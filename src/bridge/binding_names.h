#ifndef SRC_BRIDGE_BINDING_NAMES_H_
#define SRC_BRIDGE_BINDING_NAMES_H_

namespace vireo {

// Fixed script-visible texts of the binding machinery.

// A bound method's receiver whose native object is gone.
inline constexpr char kDestroyedObjectError[] = "Object has been destroyed";
static_assert(sizeof(kDestroyedObjectError) - 1 == 25);

// A receiver of the wrong class; the receiver's type name follows.
inline constexpr char kWrongReceiverErrorPrefix[] =
    "This method was called on a receiver that is not an instance of: ";
static_assert(sizeof(kWrongReceiverErrorPrefix) - 1 == 65);

// A receiver of the wrong class when the binding knows no type name.
inline constexpr char kIllegalInvocationError[] = "Illegal invocation";
static_assert(sizeof(kIllegalInvocationError) - 1 == 18);

// A one-time function called again.
inline constexpr char kCalledTwiceError[] =
    "A one-time function cannot be called again.";
static_assert(sizeof(kCalledTwiceError) - 1 == 43);

// Options of `CreateFunctionFromNativeCallback`'s invoker.
inline constexpr char kOneTimeOption[] = "oneTime";
inline constexpr char kAlreadyCalledOption[] = "alreadyCalled";

// Initialiser a constructible wrapper may carry; called once it is bound.
inline constexpr char kInitializerName[] = "_init";
static_assert(sizeof(kInitializerName) - 1 == 5);

// Methods `InstallDestroyMethods` adds to constructible classes.
inline constexpr char kDestroyMethodName[] = "destroy";
inline constexpr char kIsDestroyedMethodName[] = "isDestroyed";

// The event-emitter method that emits an event.
inline constexpr char kEmitMethodName[] = "emit";
// The event-emitter method that counts an event's listeners.
inline constexpr char kListenerCountMethodName[] = "listenerCount";

// The event object passed first to every listener.
inline constexpr char kEventTypeName[] = "Event";
inline constexpr char kPreventDefaultMethodName[] = "preventDefault";
inline constexpr char kDefaultPreventedPropertyName[] = "defaultPrevented";

}  // namespace vireo

#endif  // SRC_BRIDGE_BINDING_NAMES_H_
