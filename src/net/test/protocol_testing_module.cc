// The requester harness, for script-level tests: loads one URL through the
// factory a session's registry makes for its scheme and records every call
// the loader makes. Test builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/protocol_module.h"

namespace vireo {

namespace {

// One load in flight; deletes itself once it reported.
class HarnessLoad {
 public:
  // `Load` allocates this with new and keeps no owner for it; `Report` schedules the deletion, so
  // it must not live on the stack or in a smart pointer.
  HarnessLoad(v8::Isolate* isolate, bool close_after_response)
      : promise_(isolate), close_after_response_(close_after_response) {}

  // Starts the load and returns the promise that `Report` resolves later. The done callback may
  // hold an unretained pointer because `client_` is a member and goes away with this object.
  v8::Local<v8::Promise> Start(
      mojo::PendingRemote<network::mojom::URLLoaderFactory> factory,
      const network::ResourceRequest& request,
      uint32_t options) {
    v8::Local<v8::Promise> promise = promise_.PromiseObject();
    factory_.Bind(std::move(factory));
    client_.set_on_done(
        base::BindOnce(&HarnessLoad::Report, base::Unretained(this)));
    client_.Start(factory_.get(), request, options);
    if (close_after_response_) {
      // The poll runs beside the done callback, so a load that ends without a head still gets its
      // report.
      PollForResponse();
    }
    return promise;
  }

 private:
  // Closes the load once the head arrived, then reports.
  void PollForResponse() {
    // Neither the head nor the end has come. Looking again from a new task, rather than in a loop,
    // lets the loader's own messages run in between.
    if (!client_.head() && !client_.done()) {
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&HarnessLoad::PollForResponse,
                                    base::Unretained(this)));
      return;
    }
    // The done callback reports a finished load. Returning without another post also ends the
    // chain of polls, so none is queued behind the deletion that `Report` schedules.
    if (client_.done()) {
      return;
    }
    // Closes first, so that the journal and the `closed` flag are read after the close.
    client_.Close();
    Report();
  }

  // Builds the record and resolves the promise, at most once. The done callback and the poll both
  // lead here, and a second pass would resolve again and schedule a second deletion.
  void Report() {
    if (reported_) {
      return;
    }
    reported_ = true;
    v8::Isolate* isolate = promise_.isolate();
    PromiseResolutionScope scope(promise_);
    ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);
    record.Set("journal", client_.journal());
    record.Set("closed", client_.closed_without_completion());
    // A load that failed before its response has no head, and its record lacks `statusCode`,
    // `mimeType`, `contentLength` and `headers`.
    if (const network::mojom::URLResponseHead* head = client_.head()) {
      record.Set("statusCode", head->headers->response_code());
      record.Set("mimeType", head->mime_type);
      record.Set("contentLength", static_cast<double>(head->content_length));
      std::vector<std::string> lines;
      size_t iter = 0;
      std::string name;
      std::string value;
      // Gives one string for each header line, so a name that was sent twice yields two entries
      // instead of one joined value.
      while (head->headers->EnumerateHeaderLines(&iter, &name, &value)) {
        lines.push_back(name + ": " + value);
      }
      record.Set("headers", lines);
    }
    const std::string& body = client_.body();
    // Copied, since the client's buffer is deleted with this object while script may keep the
    // Buffer. An empty body still gives a Buffer, of length 0.
    record.SetValue(
        "body",
        node::Buffer::Copy(isolate, body.data(), body.size()).ToLocalChecked());
    // Without a completion status the record has neither `error` nor `lengths`. The order in
    // `lengths` is encoded data, encoded body, decoded body.
    if (client_.status()) {
      record.Set("error", client_.status()->error_code);
      record.Set(
          "lengths",
          std::vector<double>{
              static_cast<double>(client_.status()->encoded_data_length),
              static_cast<double>(client_.status()->encoded_body_length),
              static_cast<double>(client_.status()->decoded_body_length)});
    }
    promise_.ResolverHandle()
        ->Resolve(promise_.ContextHandle(), record.GetHandle())
        .FromMaybe(false);
    // Deferred, because this can run inside a callback of `client_`, which is a member, and
    // `Start` or `PollForResponse` may still be on the stack.
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, this);
  }

  PendingPromise promise_;
  const bool close_after_response_;
  mojo::Remote<network::mojom::URLLoaderFactory> factory_;
  network::RecordingURLLoaderClient client_;
  bool reported_ = false;
};

// load(session, url, {method, headers, body, closeAfterResponse}): the
// record of the load through the registered handler's factory, or null
// when the session's registry makes none for the URL's scheme.
void Load(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> session;
  std::string url;
  if (!args->GetNext(&session) || !args->GetNext(&url)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  AppBrowserContext* context = ReadSessionContext(isolate, session);
  if (!context) {
    ThrowErrorForNextArgument(args);
    return;
  }
  network::ResourceRequest request;
  request.url = GURL(url);
  bool close_after_response = false;
  v8::Local<v8::Value> options_value;
  // Missing or non-object options leave the request with its default method, no body and no added
  // headers.
  if (args->GetNext(&options_value) && options_value->IsObject()) {
    ScriptDictionary options(isolate, options_value.As<v8::Object>());
    options.Get("method", &request.method);
    options.Get("closeAfterResponse", &close_after_response);
    std::string body;
    if (options.Get("body", &body)) {
      auto upload = base::MakeRefCounted<network::ResourceRequestBody>();
      upload->AppendBytes(std::vector<uint8_t>(body.begin(), body.end()));
      request.request_body = std::move(upload);
    }
    base::Value::Dict headers;
    v8::Local<v8::Value> headers_value;
    if (options.GetValue("headers", &headers_value) &&
        ConvertV8ToDictionaryValue(isolate, headers_value, &headers)) {
      // Entries whose value is not a string are skipped: `{a: '1', b: 2}` sets only `a`.
      for (const auto [name, value] : headers) {
        if (value.is_string()) {
          request.headers.SetHeader(name, value.GetString());
        }
      }
    }
  }
  mojo::PendingRemote<network::mojom::URLLoaderFactory> factory =
      context->scheme_handler_registry()->CreateLoaderFactoryForScheme(
          request.url.scheme());
  if (!factory.is_valid()) {
    args->Return(v8::Null(isolate));
    return;
  }
  auto* load = new HarnessLoad(isolate, close_after_response);
  args->SetReturnValue(load->Start(std::move(factory), request, 0));
}

// The browser's own command line, as its children would copy it.
std::vector<std::string> BrowserArgv() {
  return base::CommandLine::ForCurrentProcess()->argv();
}

// While set, every new body pipe fails to be made.
void SetDataPipeCreationFails(bool fails) {
  mojo::SetDataPipeCreationFailsForTesting(fails);
}

void FillProtocolTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "load", base::BindRepeating(&Load));
  SetExportMethod(isolate, exports, "browserArgv", &BrowserArgv);
  SetExportMethod(isolate, exports, "setDataPipeCreationFails",
                  &SetDataPipeCreationFails);
}

// Ties the binding name to the function that fills its exports. Registration takes the record's
// address, so the record has static storage.
node::node_module g_protocol_testing_module = VIREO_MODULE_BINDING_RECORD(
    "protocol_test",
    InitializeModuleBinding<&FillProtocolTestingExports>);

}  // namespace

void RegisterProtocolTestingModule() {
  RegisterModuleBinding(&g_protocol_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
