/*
 * Exposes a browser context's scheme handler registry to script. Prototype methods read their
 * arguments, call the registry and return its answer, and the ones that change it also report to
 * an optional completion function. A script function becomes a handler callback that later enters
 * the function's own context, converts the request and passes it on with a callback for the
 * answer. The argument cursor is shared state: the helpers read in order, so the completion
 * function can be found after the method's own arguments.
 */
#include "src/net/protocol_wrapper.h"

#include <v8-exception.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>
#include <v8-promise.h>

#include <string_view>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/net/protocol_names.h"
#include "src/net/protocol_request_converter.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// The deprecated completion callback's codes.
enum ProtocolResult {
  kResultOk = 0,
  kResultAlreadyRegistered = 1,
  kResultNotRegistered = 2,
  kResultAlreadyIntercepted = 3,
  kResultNotIntercepted = 4,
};

// Success has no text of its own and would fall through to the unknown result message;
// ReportProtocolResult passes null in that case and does not come here.
const char* ProtocolErrorMessage(int code) {
  switch (code) {
    case kResultAlreadyRegistered:
      return names::kAlreadyRegisteredText;
    case kResultNotRegistered:
      return names::kNotRegisteredText;
    case kResultAlreadyIntercepted:
      return names::kAlreadyInterceptedText;
    case kResultNotIntercepted:
      return names::kNotInterceptedText;
  }
  return names::kUnknownResultText;
}

// Calls a completion function passed after the method's own arguments:
// null on success, an Error otherwise; warns on every such call.
void ReportProtocolResult(gin::Arguments* args, int code) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> next;
  // Works from wherever the cursor stands, so it must run after the method has consumed its own
  // arguments. A missing or non-function value ends the call quietly, without the warning.
  if (!args->GetNext(&next) || !next->IsFunction()) {
    return;
  }
  EmitProcessWarning(isolate, names::kCompletionWarning,
                     names::kCompletionWarningKind);
  v8::Local<v8::Function> function = next.As<v8::Function>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> argument =
      code == kResultOk ? v8::Local<v8::Value>(v8::Null(isolate))
                        : v8::Exception::Error(gin::StringToV8(
                              isolate, ProtocolErrorMessage(code)));
  v8::TryCatch try_catch(isolate);
  // A throwing callback does not change the method's result.
  function->Call(context, v8::Undefined(isolate), 1, &argument).IsEmpty();
}

// Reads the scheme, then the handler; false with the argument error
// thrown.
bool ReadSchemeAndHandler(gin::Arguments* args,
                          std::string* scheme,
                          SchemeHandlerCallback* handler) {
  // Peeking leaves the cursor on the argument under test, so the error raised for the next
  // argument concerns the right one.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !value->IsString()) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  args->GetNext(scheme);
  value = args->PeekNext();
  if (value.IsEmpty() ||
      !ConvertToSchemeHandlerCallback(args->isolate(), value, handler)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  // The handler was converted from a peeked value, so the cursor still points at it. Without this
  // skip, ReportProtocolResult would take the handler itself for the completion function.
  args->Skip();
  return true;
}

// Accepts strings alone: a number such as 5 is refused with an argument error rather than read as
// "5".
bool ReadScheme(gin::Arguments* args, std::string* scheme) {
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !value->IsString()) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  return args->GetNext(scheme);
}

// Bound as the class's constructor, so script cannot make instances with new; they come from
// ProtocolWrapper::Create.
void ThrowOnConstruct(gin::Arguments* args) {
  ThrowErrorForArguments(args, names::kConstructorError);
}

// The body of every handler made from a script function.
void InvokeSchemeHandlerCallback(v8::Isolate* isolate,
                                 const SharedJsFunction& function,
                                 const network::ResourceRequest& request,
                                 ProtocolAnswerCallback answer) {
  // The locker has to come before the handle scope, since V8 handles may be used only while the
  // isolate is held.
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!function.HasFunction()) {
    // The answer goes unanswered; its load sees its pipes close.
    return;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  // The call can arrive with no script on the stack, so the context is taken from the function. It
  // must be entered before the arguments are built, because ConvertProtocolRequestToV8 writes its
  // properties in the current context.
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  // Leaving the outermost scope runs pending microtasks, so promise reactions queued by the
  // handler go ahead without waiting for other script to run.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // The answer callback is moved into a script function here; from then on the handler replies by
  // calling its second argument, possibly long after this call has returned.
  v8::Local<v8::Value> argv[] = {
      ConvertProtocolRequestToV8(isolate, request),
      ConvertOnceCallbackToV8(isolate, std::move(answer)),
  };
  // An exception thrown by the handler stops here and does not travel into the code that ran the
  // callback.
  v8::TryCatch try_catch(isolate);
  local->Call(context, local, 2, argv).IsEmpty();
}

}  // namespace

// The address of this object, not its content, is the key under which the template is looked up,
// so the same object must be passed wherever this class is meant.
gin::WrapperInfo ProtocolWrapper::kWrapperInfo = {};

// Writes `out` just on success. The result is a repeating callback because one handler serves many
// requests; it shares ownership of the script function through SharedJsFunction.
bool ConvertToSchemeHandlerCallback(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    SchemeHandlerCallback* out) {
  if (value.IsEmpty() || !value->IsFunction()) {
    return false;
  }
  *out = base::BindRepeating(
      &InvokeSchemeHandlerCallback, isolate,
      SharedJsFunction::Create(isolate, value.As<v8::Function>()));
  return true;
}

// static
ProtocolWrapper::Created ProtocolWrapper::Create(
    v8::Isolate* isolate,
    SchemeHandlerRegistry* registry) {
  auto* protocol = new ProtocolWrapper(registry);
  v8::Local<v8::Object> wrapper =
      protocol->EnsureWrapper(isolate, &kWrapperInfo);
  // The empty braces give an empty handle and a null pointer, so a caller can test either half of
  // the pair.
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, protocol};
}

// static
v8::Local<v8::Function> ProtocolWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built on the first call and kept for the life of the process. It holds no handles or context,
  // which lets the same record serve every isolate and context passed in.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&ThrowOnConstruct),
      &ProtocolWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// Keeps a pointer it does not own. The script methods use it without a null check, so `registry`
// must not be null.
ProtocolWrapper::ProtocolWrapper(SchemeHandlerRegistry* registry)
    : registry_(registry) {}

ProtocolWrapper::~ProtocolWrapper() {
  registry_ = nullptr;
}

gin::ObjectTemplateBuilder ProtocolWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // The order matters: the constructor is requested first, and only then is the instance template
  // looked up under kWrapperInfo. The second CHECK stops the process if no template is stored
  // there by that time.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* ProtocolWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void ProtocolWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  // This helper and the two below capture by reference, so they must not outlive this call. They
  // are used up while the builder chain is put together.
  auto method = [&](auto callback) {
    return CreateMethodTemplate(isolate, std::move(callback), options);
  };
  // Binds the kind in front of the script's arguments, so one member function serves six script
  // methods. The string entry, for example, binds kStringHandler and ends in RegisterHandler(1,
  // args).
  auto registering = [&](uint32_t kind) {
    return method(base::BindRepeating(
        [](uint32_t kind, ProtocolWrapper* self, gin::Arguments* args) {
          return self->RegisterHandler(kind, args);
        },
        kind));
  };
  // Same scheme as above, but leading to the registry's intercept calls. The builder chain below
  // uses the same six kinds for both groups.
  auto intercepting = [&](uint32_t kind) {
    return method(base::BindRepeating(
        [](uint32_t kind, ProtocolWrapper* self, gin::Arguments* args) {
          return self->InterceptHandler(kind, args);
        },
        kind));
  };
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kRegisterStringProtocol, registering(kStringHandler))
      .SetValue(names::kRegisterBufferProtocol, registering(kBufferHandler))
      .SetValue(names::kRegisterFileProtocol, registering(kFileHandler))
      .SetValue(names::kRegisterHttpProtocol, registering(kHttpHandler))
      .SetValue(names::kRegisterStreamProtocol, registering(kStreamHandler))
      .SetValue(names::kRegisterProtocol, registering(kFreeHandler))
      .SetValue(
          names::kUnregisterProtocol,
          method(base::BindRepeating(&ProtocolWrapper::UnregisterHandler)))
      .SetValue(
          names::kIsProtocolRegistered,
          method(base::BindRepeating(&ProtocolWrapper::IsHandlerRegistered)))
      .SetValue(names::kIsProtocolHandled,
                method(base::BindRepeating(&ProtocolWrapper::IsSchemeHandled)))
      .SetValue(names::kInterceptStringProtocol, intercepting(kStringHandler))
      .SetValue(names::kInterceptBufferProtocol, intercepting(kBufferHandler))
      .SetValue(names::kInterceptFileProtocol, intercepting(kFileHandler))
      .SetValue(names::kInterceptHttpProtocol, intercepting(kHttpHandler))
      .SetValue(names::kInterceptStreamProtocol, intercepting(kStreamHandler))
      .SetValue(names::kInterceptProtocol, intercepting(kFreeHandler))
      .SetValue(
          names::kUninterceptProtocol,
          method(base::BindRepeating(&ProtocolWrapper::UninterceptHandler)))
      .SetValue(
          names::kIsProtocolIntercepted,
          method(base::BindRepeating(&ProtocolWrapper::IsHandlerIntercepted)))
      .Build();
}

// False has two meanings: bad arguments, with an error thrown and no completion call, or a scheme
// the registry refused, which the completion function learns as an "already registered" error. The
// handler is moved into the registry and must not be used afterwards.
bool ProtocolWrapper::RegisterHandler(uint32_t kind, gin::Arguments* args) {
  std::string scheme;
  SchemeHandlerCallback handler;
  if (!ReadSchemeAndHandler(args, &scheme, &handler)) {
    return false;
  }
  const bool added =
      registry_->RegisterProtocol(scheme, kind, std::move(handler));
  ReportProtocolResult(args, added ? kResultOk : kResultAlreadyRegistered);
  return added;
}

// The completion function, if there is one, is the second argument here, since no handler is read.
// Removing a scheme the registry does not have returns false and reports "not registered".
bool ProtocolWrapper::UnregisterHandler(gin::Arguments* args) {
  std::string scheme;
  if (!ReadScheme(args, &scheme)) {
    return false;
  }
  const bool removed = registry_->UnregisterProtocol(scheme);
  ReportProtocolResult(args, removed ? kResultOk : kResultNotRegistered);
  return removed;
}

// The registry is asked only when the scheme could be read; after a bad argument the result is
// false and the thrown error is what script sees.
bool ProtocolWrapper::IsHandlerRegistered(gin::Arguments* args) {
  std::string scheme;
  return ReadScheme(args, &scheme) && registry_->FindHandler(scheme);
}

// The answer is worked out before the promise is made, so script receives a promise that is
// already resolved. An empty handle is returned when the argument is bad or no promise can be
// created.
v8::Local<v8::Value> ProtocolWrapper::IsSchemeHandled(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string scheme;
  if (!ReadScheme(args, &scheme)) {
    return v8::Local<v8::Value>();
  }
  EmitProcessWarning(isolate, names::kIsHandledWarning,
                     names::kIsHandledWarningKind);
  bool handled =
      registry_->FindHandler(scheme) || registry_->FindInterceptHandler(scheme);
  // Schemes on this list count as handled even with no handler installed. The comparison is exact
  // and case-sensitive: "https" matches, "HTTPS" does not.
  for (std::string_view builtin :
       {"http", "https", "file", names::kDataScheme, names::kAboutScheme,
        names::kJavascriptScheme}) {
    handled = handled || scheme == builtin;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
    return v8::Local<v8::Value>();
  }
  resolver->Resolve(context, v8::Boolean::New(isolate, handled))
      .FromMaybe(false);
  return resolver->GetPromise();
}

// Follows RegisterHandler step by step but uses the registry's intercept calls, and a refusal is
// reported as "already intercepted". IsHandlerIntercepted reads this side; IsHandlerRegistered
// does not.
bool ProtocolWrapper::InterceptHandler(uint32_t kind, gin::Arguments* args) {
  std::string scheme;
  SchemeHandlerCallback handler;
  if (!ReadSchemeAndHandler(args, &scheme, &handler)) {
    return false;
  }
  const bool added =
      registry_->InterceptProtocol(scheme, kind, std::move(handler));
  ReportProtocolResult(args, added ? kResultOk : kResultAlreadyIntercepted);
  return added;
}

// Undoes InterceptHandler for one scheme. It does not call UnregisterProtocol, so a handler
// registered for the same scheme is left to UnregisterHandler.
bool ProtocolWrapper::UninterceptHandler(gin::Arguments* args) {
  std::string scheme;
  if (!ReadScheme(args, &scheme)) {
    return false;
  }
  const bool removed = registry_->UninterceptProtocol(scheme);
  ReportProtocolResult(args, removed ? kResultOk : kResultNotIntercepted);
  return removed;
}

// As in IsHandlerRegistered, a bad argument short-circuits to false before the registry is asked.
bool ProtocolWrapper::IsHandlerIntercepted(gin::Arguments* args) {
  std::string scheme;
  return ReadScheme(args, &scheme) && registry_->FindInterceptHandler(scheme);
}

}  // namespace vireo
