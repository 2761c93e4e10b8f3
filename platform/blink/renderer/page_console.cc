/*
 * Gives a context a `console` object whose functions turn calls into text and hand it, with a
 * level, line and source name, to a sink. `Install` makes one function per table entry. V8 enters
 * them through `Call`, which finds the `PageConsole` through a shared cell; `Run` then picks the
 * level and text, using `Format` and `Previewer`, and `Add` finds the calling line. When the
 * isolate is being inspected, `Call` afterwards passes the same arguments to the console that
 * `Install` replaced. Counters and timers belong to the `PageConsole`, so the contexts it is
 * installed in share them. Its destructor empties the cell, after which functions a page still
 * holds do nothing.
 */
#include "platform/blink/renderer/page_console.h"

#include <v8-container.h>
#include <v8-date.h>
#include <v8-debug.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-regexp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/blink/renderer/devtools_agent.h"

namespace blink {
namespace {

// A value travels as a JavaScript integer in slot 1 of a function's bound data and comes back as
// the `method` that `Run` switches on. Nothing depends on the numbers themselves, only on both
// ends using this enum.
enum Method {
  kLog,
  kInfo,
  kDebug,
  kWarn,
  kError,
  kDir,
  kDirxml,
  kTable,
  kTrace,
  kAssert,
  kGroup,
  kGroupCollapsed,
  kGroupEnd,
  kCount,
  kCountReset,
  kTime,
  kTimeLog,
  kTimeEnd,
  kClear,
  kTimeStamp,
  kProfile,
  kProfileEnd,
};

// Drives `Install`: a name listed here becomes a function on the page's console. A new method
// needs an enum value, an entry here and a case in `Run`; without the case it lands in the default
// branch and prints nothing.
constexpr std::pair<const char*, Method> kMethods[] = {
    {"log", kLog},
    {"info", kInfo},
    {"debug", kDebug},
    {"warn", kWarn},
    {"error", kError},
    {"dir", kDir},
    {"dirxml", kDirxml},
    {"table", kTable},
    {"trace", kTrace},
    {"assert", kAssert},
    {"group", kGroup},
    {"groupCollapsed", kGroupCollapsed},
    {"groupEnd", kGroupEnd},
    {"count", kCount},
    {"countReset", kCountReset},
    {"time", kTime},
    {"timeLog", kTimeLog},
    {"timeEnd", kTimeEnd},
    {"clear", kClear},
    {"timeStamp", kTimeStamp},
    {"profile", kProfile},
    {"profileEnd", kProfileEnd},
};

// How deep and how wide a preview goes.
constexpr int kPreviewDepth = 2;
// Counted per container: array elements, object keys, set items or map pairs. An array of 101
// elements shows the first 100 and then an ellipsis.
constexpr uint32_t kPreviewItems = 100;

// Takes the length from the view, so the text needs no terminating NUL. `ToLocalChecked` ends the
// process if V8 cannot make the string, so this suits short names and indexes, not text of a
// page's choosing.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Converting an object runs its `toString`, which may be page code. A conversion that fails, as it
// does for a symbol, gives an empty string. Passing the length keeps NUL characters inside the
// text.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

std::string NumberText(double number) {
  if (number == 0 && std::signbit(number)) {
    return "-0";
  }
  // NaN and the infinities are spelled out here because printf would write them the C way, as
  // "nan" and "inf".
  if (std::isnan(number)) {
    return "NaN";
  }
  if (std::isinf(number)) {
    return number > 0 ? "Infinity" : "-Infinity";
  }
  // Whole numbers below 1e21 print without an exponent, as JavaScript does. That is at most 21
  // digits and a sign, which fits the buffer.
  if (number == std::trunc(number) && std::fabs(number) < 1e21) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.0f", number);
    return buffer;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.17g", number);
  // The shortest text that reads back the same.
  for (int precision = 1; precision <= 17; ++precision) {
    // Tries growing precision until the text parses back to the same double. For 1.5, one digit
    // gives "2", which differs, and two digits give "1.5", which is returned. Seventeen digits are
    // enough for any double, so the return after the loop is only a fallback.
    char shorter[32];
    std::snprintf(shorter, sizeof(shorter), "%.*g", precision, number);
    if (std::strtod(shorter, nullptr) == number) {
      return shorter;
    }
  }
  return buffer;
}

// A string as previews quote it.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // With the backslash escaped too, a quote in the text cannot be taken for the closing one:
    // it's becomes 'it\'s'. Going byte by byte works for UTF-8, as no byte of a multibyte
    // character equals either of these.
    if (c == '\'' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "'";
}

// Renders one value as text by recursion: `Value` picks a form by type, and the container methods
// call back into it one level deeper. It holds local handles, so it must not outlive the handle
// scope it was made in.
class Previewer {
 public:
  explicit Previewer(v8::Local<v8::Context> context)
      : context_(context), isolate_(context->GetIsolate()) {}

  // Top level: strings as they are.
  std::string Top(v8::Local<v8::Value> value) {
    // Only a string that is itself the argument goes unquoted; strings inside containers reach
    // `Value` and are quoted. Logging "a" and ["b"] prints a ['b'].
    if (value->IsString()) {
      return Utf8(isolate_, value);
    }
    return Value(value, 0);
  }

  // The order of the tests matters: functions, errors, dates, maps and arrays are all objects too,
  // so the special forms must come before the general `Object` at the end. `depth` is 0 for the
  // outermost value and grows by one per container.
  std::string Value(v8::Local<v8::Value> value, int depth) {
    if (value->IsUndefined()) {
      return "undefined";
    }
    if (value->IsNull()) {
      return "null";
    }
    if (value->IsBoolean()) {
      return value->IsTrue() ? "true" : "false";
    }
    if (value->IsNumber()) {
      return NumberText(value.As<v8::Number>()->Value());
    }
    if (value->IsBigInt()) {
      return Utf8(isolate_, value) + "n";
    }
    if (value->IsString()) {
      return Quoted(Utf8(isolate_, value));
    }
    // A symbol's implicit conversion to a string throws, so the text is built from its
    // description, which is undefined for a bare `Symbol()`.
    if (value->IsSymbol()) {
      v8::Local<v8::Value> description =
          value.As<v8::Symbol>()->Description(isolate_);
      return "Symbol(" +
             (description->IsUndefined() ? std::string()
                                         : Utf8(isolate_, description)) +
             ")";
    }
    if (!value->IsObject()) {
      return Utf8(isolate_, value);
    }
    v8::Local<v8::Object> object = value.As<v8::Object>();
    if (value->IsFunction()) {
      const std::string name =
          Utf8(isolate_, object.As<v8::Function>()->GetName());
      return "\xc6\x92 " + name + "()";  // The function sign.
    }
    if (value->IsNativeError()) {
      return ErrorText(object);
    }
    // What these hold is not in enumerable properties, so a property listing would come out empty;
    // their own text is used instead. `toString` may be replaced by the page and throw, in which
    // case "{}" stands in.
    if (value->IsDate() || value->IsRegExp() || value->IsStringObject() ||
        value->IsNumberObject() || value->IsBooleanObject()) {
      v8::TryCatch try_catch(isolate_);
      v8::Local<v8::String> text;
      return object->ToString(context_).ToLocal(&text) ? Utf8(isolate_, text)
                                                       : std::string("{}");
    }
    if (value->IsPromise()) {
      return "Promise";
    }
    // Only the containers being printed right now are compared, so `a.self = a` gives {self:
    // [Circular]}, while the same object twice in one array is printed twice.
    for (v8::Local<v8::Object> seen : path_) {
      if (seen->StrictEquals(object)) {
        return "[Circular]";
      }
    }
    if (value->IsMap() || value->IsSet()) {
      return Collection(object, depth);
    }
    if (value->IsArray()) {
      // At the depth limit a container is not opened: {a: {b: {c: 1}}} prints as {a: {b: {…}}},
      // since the innermost object is reached at depth 2.
      return depth >= kPreviewDepth ? "[\xe2\x80\xa6]" : Array(object, depth);
    }
    return Object(object, depth);
  }

 private:
  std::string ErrorText(v8::Local<v8::Object> error) {
    // A script may put anything in `stack`, even a getter that throws. The exception is held here,
    // and a missing or non-string stack falls back to the error's `toString`, then to "Error".
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> stack;
    if (error->Get(context_, V8Text(isolate_, "stack")).ToLocal(&stack) &&
        stack->IsString()) {
      return Utf8(isolate_, stack);
    }
    v8::Local<v8::String> text;
    return error->ToString(context_).ToLocal(&text) ? Utf8(isolate_, text)
                                                    : std::string("Error");
  }

  std::string Array(v8::Local<v8::Object> array, int depth) {
    const uint32_t length = array.As<v8::Array>()->Length();
    std::string text = "[";
    path_.push_back(array);
    for (uint32_t i = 0; i < length && i < kPreviewItems; ++i) {
      if (i > 0) {
        text += ", ";
      }
      // Elements are read through their property descriptors, so a getter on an index is not run
      // and a hole shows as undefined: [1,,3] prints [1, undefined, 3].
      text += Property(array, V8Text(isolate_, std::to_string(i)), depth);
    }
    if (length > kPreviewItems) {
      text += ", \xe2\x80\xa6";
    }
    path_.pop_back();
    return text + "]";
  }

  std::string Collection(v8::Local<v8::Object> object, int depth) {
    const bool is_map = object->IsMap();
    // `AsArray` flattens a map to key, value, key, value, so a map of 3 pairs gives 6 entries.
    // That is why the size is halved and the loop below steps by two, while `i / step` still
    // counts pairs against the limit.
    v8::Local<v8::Array> entries = is_map ? object.As<v8::Map>()->AsArray()
                                          : object.As<v8::Set>()->AsArray();
    const uint32_t size = is_map ? entries->Length() / 2 : entries->Length();
    std::string text =
        std::string(is_map ? "Map(" : "Set(") + std::to_string(size) + ")";
    // At the limit only the size is shown, as in Map(3).
    if (depth >= kPreviewDepth) {
      return text;
    }
    text += " {";
    path_.push_back(object);
    const uint32_t step = is_map ? 2 : 1;
    for (uint32_t i = 0; i < entries->Length() && i / step < kPreviewItems;
         i += step) {
      if (i > 0) {
        text += ", ";
      }
      v8::Local<v8::Value> item;
      if (!entries->Get(context_, i).ToLocal(&item)) {
        // Leaving the loop rather than the method matters: `path_` still has to be popped below.
        break;
      }
      text += Value(item, depth + 1);
      if (is_map && entries->Get(context_, i + 1).ToLocal(&item)) {
        text += " => " + Value(item, depth + 1);
      }
    }
    path_.pop_back();
    return text + "}";
  }

  std::string Object(v8::Local<v8::Object> object, int depth) {
    // A class's instances are named after it; plain objects are not.
    std::string name = Utf8(isolate_, object->GetConstructorName());
    // An instance of a class Point prints as Point {x: 1}, a plain object as {x: 1}.
    const std::string prefix =
        name.empty() || name == "Object" ? std::string() : name + " ";
    if (depth >= kPreviewDepth) {
      return prefix + "{\xe2\x80\xa6}";
    }
    // Listing the keys of a Proxy can run its traps, which may throw. The exception stays here and
    // the preview becomes "{}".
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Array> keys;
    // Index keys would otherwise come back as numbers and fail the `IsName` test below, ending the
    // listing early.
    if (!object
             ->GetOwnPropertyNames(context_, v8::ONLY_ENUMERABLE,
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&keys)) {
      return prefix + "{}";
    }
    std::string text = prefix + "{";
    path_.push_back(object);
    for (uint32_t i = 0; i < keys->Length() && i < kPreviewItems; ++i) {
      v8::Local<v8::Value> key;
      if (!keys->Get(context_, i).ToLocal(&key) || !key->IsName()) {
        break;
      }
      if (i > 0) {
        text += ", ";
      }
      text += Utf8(isolate_, key) + ": " +
              Property(object, key.As<v8::Name>(), depth);
    }
    if (keys->Length() > kPreviewItems) {
      text += ", \xe2\x80\xa6";
    }
    path_.pop_back();
    return text + "}";
  }

  // An own property's value; a getter is not run.
  std::string Property(v8::Local<v8::Object> object,
                       v8::Local<v8::Name> name,
                       int depth) {
    // For a Proxy even reading the descriptor can run page code, so an exception is caught here
    // and the value shown as undefined.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> descriptor;
    if (!object->GetOwnPropertyDescriptor(context_, name)
             .ToLocal(&descriptor) ||
        !descriptor->IsObject()) {
      return "undefined";
    }
    v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
    // A data property's descriptor has no `get` of its own, while an accessor's has one even if
    // only a setter was defined. Looking at own properties alone keeps a `get` that a page put on
    // `Object.prototype` from counting.
    if (fields->HasOwnProperty(context_, V8Text(isolate_, "get"))
            .FromMaybe(false)) {
      return "(\xe2\x80\xa6)";
    }
    v8::Local<v8::Value> value;
    if (!fields->Get(context_, V8Text(isolate_, "value")).ToLocal(&value)) {
      return "undefined";
    }
    return Value(value, depth + 1);
  }

  v8::Local<v8::Context> context_;
  v8::Isolate* const isolate_;
  // The containers being printed, outermost first. Each push needs its pop on every way out of the
  // method, or later siblings holding the same object would show as [Circular].
  std::vector<v8::Local<v8::Object>> path_;
};

// The number a `%d` or `%i` (integral) or `%f` prints.
std::string NumberSubstitution(v8::Local<v8::Context> context,
                               v8::Local<v8::Value> value,
                               bool integral) {
  v8::Isolate* isolate = context->GetIsolate();
  // A BigInt keeps its suffix under `%d`, so 5n prints 5n; under `%f` it is NaN.
  if (value->IsBigInt()) {
    return integral ? Utf8(isolate, value) + "n" : NumberText(NAN);
  }
  if (value->IsSymbol() || value->IsObject()) {
    return "NaN";
  }
  v8::TryCatch try_catch(isolate);
  double number = NAN;
  if (!value->IsNumber()) {
    // As parseInt and parseFloat read the value's text.
    const std::string text = Utf8(isolate, value);
    char* end = nullptr;
    number = integral
                 ? static_cast<double>(std::strtoll(text.c_str(), &end, 10))
                 : std::strtod(text.c_str(), &end);
    // `end` still at the start means no digits were read, which tells "abc" (NaN) from "0".
    // Trailing text is ignored, so "42px" gives 42.
    if (end == text.c_str()) {
      number = NAN;
    }
  } else {
    number = value.As<v8::Number>()->Value();
  }
  // Cuts toward zero instead of rounding: 4.7 becomes 4 and -4.7 becomes -4.
  if (integral && std::isfinite(number)) {
    number = std::trunc(number);
  }
  return NumberText(number);
}

// Where the call was made: the innermost script frame.
std::pair<int, std::string> CallSite(v8::Isolate* isolate,
                                     const std::string& fallback) {
  v8::Local<v8::StackTrace> stack =
      v8::StackTrace::CurrentStackTrace(isolate, 1);
  if (stack->GetFrameCount() == 0) {
    return {0, fallback};
  }
  v8::Local<v8::StackFrame> top = stack->GetFrame(isolate, 0);
  // A script's own name (`//# sourceURL=`) first, as a browser gives it.
  std::string name = Utf8(isolate, top->GetScriptNameOrSourceURL());
  if (name.empty() || name == "undefined") {
    name = fallback;
  }
  return {top->GetLineNumber(), name};
}

// Describes up to ten frames, innermost first. Each begins with a line break, so the result can be
// appended straight to a message: a named function gives "at draw (a.js:3:5)", an unnamed one "at
// a.js:3:5".
std::string StackText(v8::Isolate* isolate) {
  v8::Local<v8::StackTrace> stack =
      v8::StackTrace::CurrentStackTrace(isolate, 10);
  std::string text;
  for (int i = 0; i < stack->GetFrameCount(); ++i) {
    v8::Local<v8::StackFrame> frame = stack->GetFrame(isolate, i);
    std::string function = Utf8(isolate, frame->GetFunctionName());
    const std::string where = Utf8(isolate, frame->GetScriptNameOrSourceURL()) +
                              ":" + std::to_string(frame->GetLineNumber()) +
                              ":" + std::to_string(frame->GetColumn());
    text += "\n    at " +
            (function.empty() ? where : function + " (" + where + ")");
  }
  return text;
}

// The key for counters and timers. No argument, undefined and the string "default" all share one
// entry; a label whose conversion to text throws becomes the empty string.
std::string LabelOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1 || info[0]->IsUndefined()) {
    return "default";
  }
  v8::TryCatch try_catch(info.GetIsolate());
  return Utf8(info.GetIsolate(), info[0]);
}

}  // namespace

PageConsole::PageConsole(v8::Isolate* isolate,
                         Sink sink,
                         std::string default_source)
    : isolate_(isolate),
      sink_(std::move(sink)),
      default_source_(std::move(default_source)) {}

// The console functions live on V8's heap and can outlast this object. Overwriting the cell's
// pointer with null makes `Call` return early instead of following it. The isolate must still be
// alive here.
PageConsole::~PageConsole() {
  if (!cell_.IsEmpty()) {
    v8::HandleScope handle_scope(isolate_);
    cell_.Get(isolate_)
        ->Set(cell_context_.Get(isolate_), 0, v8::Null(isolate_))
        .FromMaybe(false);
  }
}

void PageConsole::Install(v8::Local<v8::Context> context) {
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // One cell, made on the first install, serves every context this console is installed in, so the
  // destructor has a single place to clear. Its context is kept because writing to the array needs
  // one.
  if (cell_.IsEmpty()) {
    v8::Local<v8::Array> cell = v8::Array::New(isolate_, 1);
    cell->Set(context, 0, v8::External::New(isolate_, this)).FromMaybe(false);
    cell_.Reset(isolate_, cell);
    cell_context_.Reset(isolate_, context);
  }
  // V8's own console, which tells the inspector.
  v8::Local<v8::Value> own_console;
  // Has to be read before the global is replaced at the end. For the same reason a context should
  // be installed only once: a second call would take our own object for V8's console.
  if (!context->Global()
           ->Get(context, V8Text(isolate_, "console"))
           .ToLocal(&own_console) ||
      !own_console->IsObject()) {
    own_console = v8::Undefined(isolate_);
  }
  v8::Local<v8::Object> console = v8::Object::New(isolate_);
  for (const auto& [name, method] : kMethods) {
    // The function's bound data, which `Call` reads by position: the cell, the method number, the
    // console being replaced, and that console's method of the same name. An undefined last slot
    // means there is nothing to forward to.
    v8::Local<v8::Array> bound = v8::Array::New(isolate_, 4);
    bound->Set(context, 0, cell_.Get(isolate_)).FromMaybe(false);
    bound->Set(context, 1, v8::Integer::New(isolate_, method)).FromMaybe(false);
    v8::Local<v8::Value> own_method = v8::Undefined(isolate_);
    if (own_console->IsObject() && (!own_console.As<v8::Object>()
                                         ->Get(context, V8Text(isolate_, name))
                                         .ToLocal(&own_method) ||
                                    !own_method->IsFunction())) {
      own_method = v8::Undefined(isolate_);
    }
    bound->Set(context, 2, own_console).FromMaybe(false);
    bound->Set(context, 3, own_method).FromMaybe(false);
    v8::Local<v8::Function> function;
    if (v8::Function::New(context, &PageConsole::Call, bound)
            .ToLocal(&function)) {
      function->SetName(V8Text(isolate_, name));
      console->Set(context, V8Text(isolate_, name), function).FromMaybe(false);
    }
  }
  context->Global()
      ->Set(context, V8Text(isolate_, "console"), console)
      .FromMaybe(false);
}

// static
void PageConsole::Call(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  v8::Local<v8::Value> cell;
  v8::Local<v8::Value> method;
  v8::Local<v8::Value> self;
  // Once the destructor has run, the cell holds null and the `IsExternal` test ends the call
  // quietly, before anything is printed or forwarded.
  if (!bound->Get(context, 0).ToLocal(&cell) || !cell->IsArray() ||
      !bound->Get(context, 1).ToLocal(&method) || !method->IsInt32() ||
      !cell.As<v8::Array>()->Get(context, 0).ToLocal(&self) ||
      !self->IsExternal()) {
    return;
  }
  static_cast<PageConsole*>(self.As<v8::External>()->Value())
      ->Run(method.As<v8::Int32>()->Value(), info);
  // A page or worker under inspection also reaches V8's console, which
  // reports the call to the inspector's sessions.
  v8::Local<v8::Value> own_console;
  v8::Local<v8::Value> own_method;
  if (!DevToolsAgent::IsInspecting(isolate) ||
      !bound->Get(context, 2).ToLocal(&own_console) ||
      !bound->Get(context, 3).ToLocal(&own_method) ||
      !own_method->IsFunction()) {
    return;
  }
  std::vector<v8::Local<v8::Value>> args;
  args.reserve(static_cast<size_t>(info.Length()));
  for (int i = 0; i < info.Length(); ++i) {
    args.push_back(info[i]);
  }
  // An exception from the forwarded call is dropped here, so it does not reach the page that was
  // logging.
  v8::TryCatch try_catch(isolate);
  own_method.As<v8::Function>()
      ->Call(context, own_console, static_cast<int>(args.size()), args.data())
      .IsEmpty();
}

void PageConsole::Run(int method,
                      const v8::FunctionCallbackInfo<v8::Value>& info) {
  using Level = ConsoleMessageLevel;
  switch (method) {
    case kLog:
    case kInfo:
    case kDirxml:
    case kTable:
      Add(info, Level::kInfo, Format(info, 0));
      return;
    case kDebug:
      Add(info, Level::kVerbose, Format(info, 0));
      return;
    case kWarn:
      Add(info, Level::kWarning, Format(info, 0));
      return;
    case kError:
      Add(info, Level::kError, Format(info, 0));
      return;
    // Previews the first argument alone, with no substitutions: a `%d` in a string stays as
    // written.
    case kDir:
      Add(info, Level::kInfo,
          info.Length() > 0 ? Preview(isolate_->GetCurrentContext(), info[0])
                            : std::string("undefined"));
      return;
    case kTrace: {
      std::string text = info.Length() > 0 ? Format(info, 0) : "console.trace";
      Add(info, Level::kInfo, text + StackText(isolate_));
      return;
    }
    // Calling it with no arguments counts as a failure. A string message follows a colon and any
    // other value a space: "Assertion failed: x" but "Assertion failed {a: 1}".
    case kAssert: {
      if (info.Length() > 0 && info[0]->BooleanValue(isolate_)) {
        return;
      }
      std::string text = "Assertion failed";
      if (info.Length() > 1) {
        text += info[1]->IsString() ? ": " : " ";
        text += Format(info, 1);
      }
      Add(info, Level::kError, text);
      return;
    }
    case kGroup:
    case kGroupCollapsed:
      Add(info, Level::kInfo,
          info.Length() > 0 ? Format(info, 0) : std::string("console.group"));
      return;
    case kCount: {
      const std::string label = LabelOf(info);
      // A label seen for the first time starts at zero, so its first call prints "default: 1".
      Add(info, Level::kInfo, label + ": " + std::to_string(++counts_[label]));
      return;
    }
    case kCountReset: {
      const std::string label = LabelOf(info);
      auto found = counts_.find(label);
      if (found == counts_.end()) {
        Add(info, Level::kWarning, "Count for '" + label + "' does not exist");
        return;
      }
      // The entry stays in the map at zero, so the next count prints 1 and another reset does not
      // warn.
      found->second = 0;
      return;
    }
    case kTime: {
      const std::string label = LabelOf(info);
      // `emplace` leaves a running timer alone, so starting it again only warns and the first
      // start time still counts.
      if (!timers_.emplace(label, base::TimeTicks::Now()).second) {
        Add(info, Level::kWarning, "Timer '" + label + "' already exists");
      }
      return;
    }
    case kTimeLog:
    case kTimeEnd: {
      const std::string label = LabelOf(info);
      auto found = timers_.find(label);
      if (found == timers_.end()) {
        Add(info, Level::kWarning, "Timer '" + label + "' does not exist");
        return;
      }
      const double elapsed =
          (base::TimeTicks::Now() - found->second).InMillisecondsF();
      char duration[48];
      std::snprintf(duration, sizeof(duration), "%.3f ms", elapsed);
      std::string text = label + ": " + duration;
      // Only `timeEnd` removes the timer, so `timeLog` can report it repeatedly. `timeLog` also
      // appends its further arguments, as in "load: 12.346 ms done".
      if (method == kTimeEnd) {
        timers_.erase(found);
      } else if (info.Length() > 1) {
        text += " " + Format(info, 1);
      }
      Add(info, Level::kInfo, text);
      return;
    }
    // Silent here, but `Call` still forwards these to V8's console when the isolate is being
    // inspected.
    default:
      // groupEnd, clear and the profiling calls print nothing.
      return;
  }
}

void PageConsole::Add(const v8::FunctionCallbackInfo<v8::Value>& /*info*/,
                      ConsoleMessageLevel level,
                      const std::string& message) {
  // Must run while the page's call is still on the stack, since the line and source name come from
  // the current stack trace.
  auto [line, source] = CallSite(isolate_, default_source_);
  sink_.Run(level, message, line, source);
}

// static
std::string PageConsole::Format(const v8::FunctionCallbackInfo<v8::Value>& info,
                                int from) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Formatting can run page code, such as an object's `toString`; what it throws is held here
  // rather than passed to the logging script.
  v8::TryCatch try_catch(isolate);
  Previewer previewer(context);
  std::string text;
  int next = from;
  // `next` is the first argument not yet used. Logging "%s is %d" with "a", 4.7 and true uses up
  // two arguments, then appends the third: "a is 4 true". When the first argument is not a string,
  // there are no substitutions.
  if (next < info.Length() && info[next]->IsString()) {
    // The first string's substitutions take the arguments after it.
    const std::string format = Utf8(isolate, info[next++]);
    for (size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%' || i + 1 == format.size()) {
        text += format[i];
        continue;
      }
      const char specifier = format[i + 1];
      if (specifier == '%') {
        text += '%';
        ++i;
        continue;
      }
      // An unknown specifier, or one with no argument left, is kept as written. Only the percent
      // sign is added here; the letter follows on the next turn of the loop. No argument is used
      // up.
      if (std::string_view("sdifoOc").find(specifier) ==
              std::string_view::npos ||
          next >= info.Length()) {
        text += format[i];
        continue;
      }
      // The argument is taken before the specifier is looked at, so `%c` also uses up its style
      // string, which would otherwise be printed at the end.
      v8::Local<v8::Value> argument = info[next++];
      ++i;
      switch (specifier) {
        case 's':
          // Objects start at depth 1, so `%s` opens one level less than `%o`. Symbols go through
          // the preview because converting them directly fails.
          text += argument->IsSymbol() || argument->IsObject()
                      ? previewer.Value(argument, 1)
                      : Utf8(isolate, argument);
          break;
        case 'd':
        case 'i':
          text += NumberSubstitution(context, argument, true);
          break;
        case 'f':
          text += NumberSubstitution(context, argument, false);
          break;
        case 'o':
        case 'O':
          // Calls `Value` and not `Top`, so a string given to `%o` is printed in quotes.
          text += previewer.Value(argument, 0);
          break;
        default:
          // %c styles the text; there is no style here.
          break;
      }
    }
    // Separates the formatted text from the arguments left over; the loop below puts spaces only
    // between those.
    if (next < info.Length()) {
      text += ' ';
    }
  }
  for (int i = next; i < info.Length(); ++i) {
    if (i > next) {
      text += ' ';
    }
    text += previewer.Top(info[i]);
  }
  return text;
}

// static
std::string PageConsole::Preview(v8::Local<v8::Context> context,
                                 v8::Local<v8::Value> value) {
  v8::TryCatch try_catch(context->GetIsolate());
  return Previewer(context).Top(value);
}

}  // namespace blink
