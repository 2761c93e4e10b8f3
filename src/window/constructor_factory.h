#ifndef SRC_WINDOW_CONSTRUCTOR_FACTORY_H_
#define SRC_WINDOW_CONSTRUCTOR_FACTORY_H_

#include "src/bridge/method_binding.h"

namespace vireo {

// Makes a native object for a constructor call and binds it to the call's
// receiver; false when the arguments did not do.
using ConstructorFactory = bool (*)(gin::Arguments* args);

// The constructor call handler of the window and view classes: a call
// without `new` throws an Error; an exception of the factory stays pending;
// a factory that fails throws the argument error of the next argument.
void CallConstructorFactory(ConstructorFactory factory, gin::Arguments* args);

// `CallConstructorFactory` bound to `factory`.
NativeFunctionCallback MakeConstructorCallback(ConstructorFactory factory);

}  // namespace vireo

#endif  // SRC_WINDOW_CONSTRUCTOR_FACTORY_H_
