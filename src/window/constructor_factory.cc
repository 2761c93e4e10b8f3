/*
 * Runs a factory for a script's constructor call and turns misuse or failure into a script
 * exception.
 */
#include "src/window/constructor_factory.h"

#include <v8-exception.h>

#include "src/window/window_names.h"

namespace vireo {

void CallConstructorFactory(ConstructorFactory factory, gin::Arguments* args) {
  if (!args->function_info() || !args->function_info()->IsConstructCall()) {
    ThrowErrorForArguments(args, window_names::kConstructorWithoutNewError);
    return;
  }
  v8::TryCatch try_catch(args->isolate());
  const bool made = factory(args);
  // The `TryCatch` holds the exception back, so it is thrown again, and returning here keeps the
  // argument error from replacing it.
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return;
  }
  if (!made) {
    ThrowErrorForNextArgument(args);
  }
}

NativeFunctionCallback MakeConstructorCallback(ConstructorFactory factory) {
  return base::BindRepeating(&CallConstructorFactory, factory);
}

}  // namespace vireo
