#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_DISPATCHER_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_DISPATCHER_H_

#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/values.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/network/url/gurl.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace extensions {

class Extension;

// Whether `extension`'s content scripts run in a document of `url` (file
// pages only with `allow_file_access`).
bool RunsContentScriptsIn(const Extension& extension,
                          const GURL& url,
                          bool allow_file_access);

class ExtensionSystem;

// Whether scripts `extension` added at run time to `system` run in its
// own world in a document of `url`.
bool RunsUserScriptsIn(ExtensionSystem* system,
                       const Extension& extension,
                       const GURL& url,
                       bool allow_file_access);

// One call a renderer sends: the function, its arguments and who claims
// to call it.
struct ExtensionFunctionRequest {
  ExtensionFunctionRequest();
  ExtensionFunctionRequest(ExtensionFunctionRequest&&);
  ExtensionFunctionRequest& operator=(ExtensionFunctionRequest&&);
  ~ExtensionFunctionRequest();

  std::string name;
  base::Value::List arguments;
  std::string extension_id;
  ContextType context_type = ContextType::kUnspecified;
  bool has_callback = false;
  // The calling frame had transient user activation.
  bool user_gesture = false;
  GURL source_url;
  // The calling frame as the browser knows it; -1 for none.
  int routing_id = -1;
};

// The exit code of a renderer ended for a message no honest renderer
// sends.
inline constexpr int kBadMessageExitCode = 13;

// Runs the extension function calls of one browser context's renderers.
// The sender is checked first: a privileged call must come from a process
// the process map says hosts the extension, the extension must be enabled
// and the function's feature open to the claimed context. A call failing
// that is a bad message: the renderer is ended through its process host
// and the call gets no answer. A call of a function no one registered is
// answered with an error; so is a call whose arguments the function
// refuses (a validation failure, journalled). UI thread.
class ExtensionFunctionDispatcher {
 public:
  explicit ExtensionFunctionDispatcher(content::BrowserContext* context);
  ExtensionFunctionDispatcher(const ExtensionFunctionDispatcher&) = delete;
  ExtensionFunctionDispatcher& operator=(const ExtensionFunctionDispatcher&) =
      delete;
  ~ExtensionFunctionDispatcher();

  // Whether `render_process_id` may make `request` (see above).
  bool CanSend(const ExtensionFunctionRequest& request,
               int render_process_id,
               const Extension** extension) const;

  void Dispatch(ExtensionFunctionRequest request,
                int render_process_id,
                ExtensionFunction::ResponseCallback callback);

  // What a call ended with, for tests.
  struct TestResult {
    ResponseType type = ResponseType::kFailed;
    base::Value::List results;
    std::string error;
    bool bad_message = false;
  };
  // Runs `function` as `extension` calling it from one of its pages, and
  // answers what it responded (it must respond at once).
  static TestResult RunFunctionForTesting(
      scoped_refptr<ExtensionFunction> function,
      base::Value::List args,
      content::BrowserContext* context,
      scoped_refptr<const Extension> extension);

 private:
  content::BrowserContext* const context_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_FUNCTION_DISPATCHER_H_
