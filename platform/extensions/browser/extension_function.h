#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_H_

#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/values.h"
#include "platform/extensions/common/context_type.h"
#include "platform/extensions/common/extension.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace extensions {

// How a call ended.
enum class ResponseType {
  kSucceeded,
  kFailed,
  // The arguments did not have the function's form.
  kBadMessage,
};

// One call of an extension API function: made afresh for each call by the
// function registry, run once, answered once. UI thread.
class ExtensionFunction : public base::RefCounted<ExtensionFunction> {
 public:
  // The answer of a call: success with a list of results, or an error.
  class ResponseValue {
   public:
    ResponseValue(ResponseValue&&);
    ResponseValue& operator=(ResponseValue&&);
    ~ResponseValue();

    bool succeeded() const { return succeeded_; }
    const base::Value::List& arguments() const { return arguments_; }
    const std::string& error() const { return error_; }

   private:
    friend class ExtensionFunction;
    ResponseValue(bool succeeded,
                  base::Value::List arguments,
                  std::string error);

    bool succeeded_;
    base::Value::List arguments_;
    std::string error_;
  };

  // What `Run` did: answered at once, will answer later with `Respond`, or
  // found the arguments malformed.
  class ResponseAction {
   public:
    ResponseAction(ResponseAction&&);
    ResponseAction& operator=(ResponseAction&&);
    ~ResponseAction();

   private:
    friend class ExtensionFunction;
    enum class Kind { kNow, kLater, kValidationFailure };
    ResponseAction(Kind kind, ResponseValue value);

    Kind kind_;
    ResponseValue value_;
  };

  // (kind, results, error).
  using ResponseCallback = base::OnceCallback<
      void(ResponseType, base::Value::List, const std::string&)>;

  ExtensionFunction();
  ExtensionFunction(const ExtensionFunction&) = delete;
  ExtensionFunction& operator=(const ExtensionFunction&) = delete;

  // The function's own work.
  virtual ResponseAction Run() = 0;

  // Runs the function and hands its answer to the response callback, now
  // or when `Respond` comes.
  void RunWithValidation();

  // The answers `Run` builds.
  static ResponseValue NoArguments();
  static ResponseValue WithArguments(base::Value::List arguments);
  static ResponseValue Error(std::string error);
  static ResponseAction RespondNow(ResponseValue value);
  static ResponseAction RespondLater();
  // The arguments are malformed: the call fails as a bad message.
  static ResponseAction ValidationFailure();
  // Answers a call whose `Run` answered `RespondLater`.
  void Respond(ResponseValue value);

  void set_name(std::string_view name) { name_ = name; }
  const std::string& name() const { return name_; }
  void SetArgs(base::Value::List args) { args_ = std::move(args); }
  const base::Value::List& args() const { return args_; }
  // The calling extension; null for a page of no extension.
  void set_extension(scoped_refptr<const Extension> extension) {
    extension_ = std::move(extension);
  }
  const Extension* extension() const { return extension_.get(); }
  const std::string& extension_id() const;
  void set_browser_context(content::BrowserContext* context) {
    browser_context_ = context;
  }
  content::BrowserContext* browser_context() const { return browser_context_; }
  void set_source_process_id(int id) { source_process_id_ = id; }
  int source_process_id() const { return source_process_id_; }
  // The calling frame's routing id in that process; -1 for none.
  void set_source_routing_id(int id) { source_routing_id_ = id; }
  int source_routing_id() const { return source_routing_id_; }
  void set_source_context_type(ContextType type) { context_type_ = type; }
  ContextType source_context_type() const { return context_type_; }
  void set_has_callback(bool has_callback) { has_callback_ = has_callback; }
  bool has_callback() const { return has_callback_; }
  // Whether the caller's frame had transient user activation at the call.
  void set_user_gesture(bool user_gesture) { user_gesture_ = user_gesture; }
  bool user_gesture() const { return user_gesture_; }
  void set_response_callback(ResponseCallback callback) {
    response_callback_ = std::move(callback);
  }
  bool did_respond() const { return did_respond_; }

 protected:
  friend class base::RefCounted<ExtensionFunction>;
  virtual ~ExtensionFunction();

 private:
  void SendResponse(ResponseType type, ResponseValue value);

  std::string name_;
  base::Value::List args_;
  scoped_refptr<const Extension> extension_;
  content::BrowserContext* browser_context_ = nullptr;
  int source_process_id_ = -1;
  int source_routing_id_ = -1;
  ContextType context_type_ = ContextType::kUnspecified;
  bool has_callback_ = false;
  bool user_gesture_ = false;
  bool did_respond_ = false;
  ResponseCallback response_callback_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_H_
