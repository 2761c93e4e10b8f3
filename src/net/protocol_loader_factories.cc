/*
 * Answers loads of script-handled schemes with what the handler returns, and serves file URLs
 * through the archive-aware file loader. The handler factory packs each load, with a pipe back to
 * itself, into a PendingProtocolLoad and runs the handler with a callback that owns it.
 * StartProtocolResponse then picks a road from the handler's kind or the answer's shape, and moves
 * the load's pipe ends to the function that produces the response. A redirect answer instead parks
 * the load until the requester follows it, then starts it again on the factory.
 */
#include "src/net/protocol_loader_factories.h"

#include <node_buffer.h>
#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"
#include "src/bridge/converters/value_converters.h"
#include "src/browser/app_browser_context.h"
#include "src/net/archive_file_url_loader.h"
#include "src/net/protocol_names.h"
#include "src/net/protocol_wrapper.h"
#include "src/net/script_stream_url_loader.h"
#include "src/net/url_fetch_loader.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// Null until SetSessionContextReader is called; until then answers that name a session fall back
// to the default context.
SessionContextReader g_session_context_reader = nullptr;

using network::mojom::URLLoader;
using network::mojom::URLLoaderClient;
using network::mojom::URLLoaderCompletionStatus;
using network::mojom::URLLoaderFactory;
using network::mojom::URLResponseHead;
using network::mojom::URLResponseHeadPtr;

class ArchiveFileUrlLoaderFactory
    : public network::SelfDeletingURLLoaderFactory {
 public:
  explicit ArchiveFileUrlLoaderFactory(
      mojo::PendingReceiver<URLLoaderFactory> receiver)
      : SelfDeletingURLLoaderFactory(std::move(receiver)) {}

  void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                            int32_t /*request_id*/,
                            uint32_t /*options*/,
                            const network::ResourceRequest& request,
                            mojo::PendingRemote<URLLoaderClient> client,
                            int32_t /*traffic_annotation*/) override {
    // The loader gets an empty header set here, whereas RespondWithFile passes the headers built
    // from the script's answer.
    ArchiveFileUrlLoader::Create(
        request, std::move(loader), std::move(client),
        base::MakeRefCounted<net::HttpResponseHeaders>(""));
  }
};

// Hands each load to one script handler. The kind travels with the load, because the answer is
// interpreted in StartProtocolResponse, which knows nothing of this factory.
class ProtocolHandlerUrlLoaderFactory
    : public network::SelfDeletingURLLoaderFactory {
 public:
  ProtocolHandlerUrlLoaderFactory(
      mojo::PendingReceiver<URLLoaderFactory> receiver,
      uint32_t kind,
      SchemeHandlerCallback handler)
      : SelfDeletingURLLoaderFactory(std::move(receiver)),
        kind_(kind),
        handler_(std::move(handler)) {}

  void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                            int32_t request_id,
                            uint32_t options,
                            const network::ResourceRequest& request,
                            mojo::PendingRemote<URLLoaderClient> client,
                            int32_t traffic_annotation) override {
    auto load = std::make_unique<PendingProtocolLoad>();
    // The load's own pipe to this factory keeps it alive while the script
    // answers, and a redirect restarts the load on it.
    Clone(load->factory.InitWithNewPipeAndPassReceiver());
    load->loader = std::move(loader);
    load->request_id = request_id;
    load->options = options;
    // A copy, since the reference is only good during this call and the script may answer much
    // later.
    load->request = request;
    load->client = std::move(client);
    load->traffic_annotation = traffic_annotation;
    load->kind = kind_;
    // From here the callback owns the load. If it is destroyed without being run, the load goes
    // with it and its pipes close, which the requester sees as a disconnect.
    handler_.Run(request, MakeProtocolAnswerCallback(std::move(load)));
  }

 private:
  const uint32_t kind_;
  const SchemeHandlerCallback handler_;
};

// Waits for the requester to follow a redirect, then starts the load again
// on the factory. Owns itself.
class RedirectRestartLoader : public URLLoader {
 public:
  // Both disconnect handlers can hold a plain `this`, because the receiver and the remote they are
  // set on are members and drop their handlers when the object dies.
  RedirectRestartLoader(net::RedirectInfo redirect,
                        mojo::PendingReceiver<URLLoader> loader,
                        int32_t request_id,
                        uint32_t options,
                        network::ResourceRequest request,
                        mojo::PendingRemote<URLLoaderClient> client,
                        int32_t traffic_annotation,
                        mojo::PendingRemote<URLLoaderFactory> factory)
      : redirect_(std::move(redirect)),
        receiver_(this, std::move(loader)),
        request_id_(request_id),
        options_(options),
        request_(std::move(request)),
        client_(std::move(client)),
        traffic_annotation_(traffic_annotation),
        factory_(std::move(factory)) {
    // The requester has gone away, so there is no one left to tell and the wait just ends.
    receiver_.set_disconnect_handler(
        base::BindOnce([](RedirectRestartLoader* self) { delete self; }, this));
    // Without the factory the load can't be restarted, so the client gets a failure before the
    // object goes; otherwise a requester that follows the redirect would get no result.
    factory_.set_disconnect_handler(base::BindOnce(
        [](RedirectRestartLoader* self) {
          mojo::Remote<URLLoaderClient> client(std::move(self->client_));
          client->OnComplete(URLLoaderCompletionStatus(net::ERR_FAILED));
          delete self;
        },
        this));
  }

  // Applies the redirect that was worked out when the script answered; the new URL passed by the
  // caller is not read. The object is gone when this returns.
  void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& /*new_url*/) override {
    bool clear_body = false;
    // Has to run before the URL and method are overwritten below, because it compares the old
    // values with the redirect's to decide which headers to drop and whether the body goes too.
    net::RedirectUtil::UpdateHttpRequest(
        request_.url, request_.method, redirect_, removed_headers,
        modified_headers, &request_.headers, &clear_body);
    // The CORS-exempt headers are a separate set that the helper above is not given, so the same
    // changes are made here by hand. Removal comes first, so that a name which is both removed and
    // modified ends up with its modified value.
    for (const std::string& name : removed_headers) {
      request_.cors_exempt_headers.RemoveHeader(name);
    }
    request_.cors_exempt_headers.MergeFrom(modified_cors_exempt_headers);
    // A POST that becomes a GET through a 303, for example, must not carry its old body along.
    if (clear_body) {
      request_.request_body = nullptr;
    }
    request_.url = redirect_.new_url;
    request_.method = redirect_.new_method;
    request_.site_for_cookies = redirect_.new_site_for_cookies;
    request_.referrer = GURL(redirect_.new_referrer);
    request_.referrer_policy = redirect_.new_referrer_policy;
    // The requester's own pipe ends move on to the new load, so it keeps talking over the same
    // pipes. The message is sent before the factory pipe closes and is still delivered, so the
    // delete below doesn't cancel the restart.
    factory_->CreateLoaderAndStart(receiver_.Unbind(), request_id_, options_,
                                   request_, std::move(client_),
                                   traffic_annotation_);
    delete this;
  }
  void SetPriority(int32_t, int32_t) override {}

 private:
  // Private, so that only the class's own handlers and FollowRedirect can delete the object, and
  // it can't be placed on the stack or in a plain unique_ptr.
  ~RedirectRestartLoader() override = default;

  const net::RedirectInfo redirect_;
  mojo::Receiver<URLLoader> receiver_;
  const int32_t request_id_;
  const uint32_t options_;
  network::ResourceRequest request_;
  mojo::PendingRemote<URLLoaderClient> client_;
  const int32_t traffic_annotation_;
  mojo::Remote<URLLoaderFactory> factory_;
};

// Writes one in-memory body, then completes its load; the completion
// comes as a task of its own.
class DataWriteHolder {
 public:
  static void Start(mojo::PendingRemote<URLLoaderClient> client,
                    mojo::ScopedDataPipeProducerHandle producer,
                    std::string data) {
    size_t size = data.size();
    // An empty body needs no write and counts as written. For other bodies the single write relies
    // on RespondWithData having made the pipe large enough for all of it.
    const bool written = size == 0 || producer.WriteData(data.data(), &size) ==
                                          mojo::MOJO_RESULT_OK;
    // Closing the producer marks the end of the body; a reader would otherwise keep waiting for
    // more bytes.
    producer.reset();
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](mojo::PendingRemote<URLLoaderClient> pending_client,
               size_t length, bool written) {
              mojo::Remote<URLLoaderClient> client(std::move(pending_client));
              URLLoaderCompletionStatus status(written ? net::OK
                                                       : net::ERR_FAILED);
              // Lengths are reported only for a body that was written. Nothing is compressed, so
              // the three values are equal: a 12-byte body reports 12 in each.
              if (written) {
                status.encoded_data_length = static_cast<int64_t>(length);
                status.encoded_body_length = status.encoded_data_length;
                status.decoded_body_length = status.encoded_data_length;
              }
              status.completion_time = base::TimeTicks::Now();
              client->OnComplete(status);
            },
            std::move(client), data.size(), written));
  }
};

// Every in-memory and file answer may be read from any origin; a value
// the handler set stands (a second one fails the page's check).
void AllowAnyOrigin(net::HttpResponseHeaders* headers) {
  if (!headers->HasHeader(names::kAllowOriginHeader)) {
    headers->AddHeader(names::kAllowOriginHeader, "*");
  }
}

// Ends a load without a response head. The remote closes on return, but the completion sent before
// that still arrives.
void CompleteWithStatus(mojo::PendingRemote<URLLoaderClient> pending_client,
                        const URLLoaderCompletionStatus& status) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  client->OnComplete(status);
}

void RespondWithData(mojo::PendingRemote<URLLoaderClient> pending_client,
                     URLResponseHeadPtr head,
                     std::string data) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  AllowAnyOrigin(head->headers.get());
  // The body is written in one go, so the pipe holds all of it: a pipe
  // of the default size would take only its first part.
  mojo::MojoCreateDataPipeOptions options;
  // A 10-byte body gets a pipe of the default capacity, while one larger than the default gets a
  // pipe of exactly its own size.
  options.capacity_num_bytes = static_cast<uint32_t>(
      std::max<size_t>(data.size(), mojo::kDefaultDataPipeCapacity));
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  // The size check comes first because the capacity has only 32 bits: a body of 4294967306 bytes
  // would have been cut to a capacity of 10 above. The short circuit keeps that value from being
  // used.
  if (data.size() > UINT32_MAX ||
      mojo::CreateDataPipe(&options, producer, consumer) !=
          mojo::MOJO_RESULT_OK) {
    client->OnComplete(
        URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
    return;
  }
  head->content_length = static_cast<int64_t>(data.size());
  client->OnReceiveResponse(std::move(head), std::move(consumer));
  // Unbinding keeps the same pipe, so the completion that is posted later still reaches the client
  // after the head sent above.
  DataWriteHolder::Start(client.Unbind(), std::move(producer), std::move(data));
}

// The caller must have checked that the value is a buffer. The bytes are copied, so the script may
// change or release its buffer afterwards without affecting the response.
void RespondWithBuffer(mojo::PendingRemote<URLLoaderClient> client,
                       URLResponseHeadPtr head,
                       v8::Local<v8::Value> buffer) {
  RespondWithData(
      std::move(client), std::move(head),
      std::string(node::Buffer::Data(buffer), node::Buffer::Length(buffer)));
}

// Reads one member of an answer without letting script errors out: an empty handle, a non-object,
// a function, a missing key and a throwing getter all return false. A key that is present with the
// value undefined returns true, which RespondWithStream relies on to recognise an empty body.
bool GetMember(v8::Isolate* isolate,
               v8::Local<v8::Value> answer,
               const char* key,
               v8::Local<v8::Value>* out) {
  if (answer.IsEmpty() || !answer->IsObject() || answer->IsFunction()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = answer.As<v8::Object>();
  v8::Local<v8::String> name = gin::StringToV8(isolate, key);
  v8::TryCatch try_catch(isolate);
  if (!object->Has(context, name).FromMaybe(false)) {
    return false;
  }
  return object->Get(context, name).ToLocal(out);
}

// Leaves `out` untouched when it returns false, so callers can put a default there first, as
// BuildHead does. An empty text counts as found.
bool GetStringMember(v8::Isolate* isolate,
                     v8::Local<v8::Value> answer,
                     const char* key,
                     std::string* out) {
  v8::Local<v8::Value> value;
  if (!GetMember(isolate, answer, key, &value) || !value->IsString()) {
    return false;
  }
  *out = gin::V8ToString(isolate, value);
  return true;
}

void RespondWithFile(mojo::PendingReceiver<URLLoader> loader,
                     mojo::PendingRemote<URLLoaderClient> client,
                     URLResponseHeadPtr head,
                     const network::ResourceRequest& incoming,
                     const base::FilePath& path,
                     v8::Isolate* isolate,
                     v8::Local<v8::Value> answer) {
  // The file load keeps the incoming request's other fields, its headers included; only the URL
  // and, if the answer gives them, the referrer and method are replaced.
  network::ResourceRequest request = incoming;
  request.url = net::FilePathToFileURL(path);
  std::string text;
  if (GetStringMember(isolate, answer, names::kAnswerReferrer, &text)) {
    request.referrer = GURL(text);
  }
  if (GetStringMember(isolate, answer, names::kAnswerMethod, &text)) {
    request.method = text;
  }
  AllowAnyOrigin(head->headers.get());
  // Only the header set moves on from the head. It is reference counted, so the loader shares the
  // object that just got its allow-origin line.
  ArchiveFileUrlLoader::Create(request, std::move(loader), std::move(client),
                               head->headers);
}

void RespondWithNewRequest(mojo::PendingReceiver<URLLoader> loader,
                           mojo::PendingRemote<URLLoaderClient> client,
                           const network::ResourceRequest& incoming,
                           int32_t traffic_annotation,
                           v8::Isolate* isolate,
                           v8::Local<v8::Value> answer) {
  // A fresh request, not a copy: just the two header sets and the method come from the incoming
  // one. If the answer gives no URL text, the URL stays empty.
  auto request = std::make_unique<network::ResourceRequest>();
  request->headers = incoming.headers;
  request->cors_exempt_headers = incoming.cors_exempt_headers;
  std::string text;
  if (GetStringMember(isolate, answer, names::kAnswerUrl, &text)) {
    request->url = GURL(text);
  }
  if (GetStringMember(isolate, answer, names::kAnswerReferrer, &text)) {
    request->referrer = GURL(text);
  }
  request->method = incoming.method;
  if (GetStringMember(isolate, answer, names::kAnswerMethod, &text)) {
    request->method = text;
  }
  base::Value::Dict upload;
  v8::Local<v8::Value> value;
  // Tested after the answer's method has been applied: a GET load answered with method POST reads
  // upload data, and a POST load answered with GET does not. The incoming request's own body is
  // not carried over.
  if (request->method != "GET" && request->method != "HEAD" &&
      GetMember(isolate, answer, names::kAnswerUploadData, &value)) {
    ConvertV8ToDictionaryValue(isolate, value, &upload);
  }
  AppBrowserContext* context = nullptr;
  if (GetMember(isolate, answer, names::kAnswerSession, &value)) {
    context = ReadSessionContext(isolate, value);
  }
  // Reached when the answer names no session, when no reader is installed, or when the reader
  // returns null.
  if (!context) {
    context = AppBrowserContext::DefaultWithOptions({});
  }
  base::WeakPtr<UrlFetchLoader> fetch_loader =
      UrlFetchLoader::Create(std::move(loader), std::move(client));
  // The start runs as a later task, and the fetch loader may be destroyed before then; the weak
  // pointer turns the task into a no-op in that case.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<UrlFetchLoader> fetch_loader,
                        AppBrowserContext* context,
                        std::unique_ptr<network::ResourceRequest> request,
                        int32_t traffic_annotation, base::Value::Dict upload) {
                       if (fetch_loader) {
                         fetch_loader->Start(context->GetSharedLoaderFactory(),
                                             std::move(request),
                                             traffic_annotation,
                                             std::move(upload));
                       }
                     },
                     fetch_loader, context, std::move(request),
                     traffic_annotation, std::move(upload)));
}

void RespondWithStream(mojo::PendingRemote<URLLoaderClient> pending_client,
                       mojo::PendingReceiver<URLLoader> loader,
                       URLResponseHeadPtr head,
                       v8::Isolate* isolate,
                       v8::Local<v8::Value> answer) {
  // The answer may be the stream itself or an object that holds it under the data key; a null or
  // undefined value there means a response without a body.
  v8::Local<v8::Value> stream = answer;
  v8::Local<v8::Value> member;
  if (GetMember(isolate, answer, names::kAnswerData, &member)) {
    if (member->IsNullOrUndefined()) {
      // An empty body.
      mojo::Remote<URLLoaderClient> client(std::move(pending_client));
      mojo::ScopedDataPipeProducerHandle producer;
      mojo::ScopedDataPipeConsumerHandle consumer;
      if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
          mojo::MOJO_RESULT_OK) {
        client->OnComplete(
            URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
        return;
      }
      client->OnReceiveResponse(std::move(head), std::move(consumer));
      // Closed with nothing written, so the reader finds the end of the body at once. The
      // completion can follow directly, as no bytes are pending.
      producer.reset();
      client->OnComplete(URLLoaderCompletionStatus(net::OK));
      return;
    }
    stream = member;
  }
  v8::Local<v8::Value> on;
  v8::Local<v8::Value> remove;
  // A stream is recognised by its two listener functions, not by its class. An object without
  // them, or a data member that is a number, fails the load before any head is sent.
  if (stream.IsEmpty() || !stream->IsObject() || stream->IsFunction() ||
      !GetMember(isolate, stream, names::kStreamOn, &on) || !on->IsFunction() ||
      !GetMember(isolate, stream, names::kStreamRemoveListener, &remove) ||
      !remove->IsFunction()) {
    CompleteWithStatus(std::move(pending_client),
                       URLLoaderCompletionStatus(net::ERR_FAILED));
    return;
  }
  ScriptStreamUrlLoader::Start(std::move(loader), std::move(pending_client),
                               isolate, stream.As<v8::Object>(),
                               std::move(head));
}

// Codes outside the table give an empty phrase, and BuildHead then leaves it off: 418 becomes
// "HTTP/1.1 418", without a trailing space.
std::string ReasonPhrase(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
  }
  return std::string();
}

// 304 is left out on purpose of the check: it refers to a cached copy and names no new place to
// go.
bool IsRedirectCode(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 ||
         code == 308;
}

// The head of an answer: its status code (200 when absent), its headers
// (each a text, or a list of texts for repeated lines), and a Content-Type
// from its MIME type and character set unless a header gave one.
URLResponseHeadPtr BuildHead(v8::Isolate* isolate,
                             v8::Local<v8::Value> answer,
                             const char* default_mime_type,
                             const char* default_charset) {
  auto head = std::make_unique<URLResponseHead>();
  int status_code = 200;
  v8::Local<v8::Value> value;
  // Anything but a number leaves 200 in place, even the text "404"; a fraction such as 404.7 is
  // cut to 404. The caller passes an empty handle for bare text or bytes, so that each lookup here
  // misses and the defaults stand.
  if (GetMember(isolate, answer, names::kAnswerStatusCode, &value) &&
      value->IsNumber()) {
    status_code = static_cast<int>(value.As<v8::Number>()->Value());
  }
  std::string status_line = "HTTP/1.1 " + std::to_string(status_code);
  const std::string reason = ReasonPhrase(status_code);
  if (!reason.empty()) {
    status_line += " " + reason;
  }
  head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(status_line);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (GetMember(isolate, answer, names::kAnswerHeaders, &value) &&
      value->IsObject()) {
    v8::Local<v8::Object> headers = value.As<v8::Object>();
    v8::Local<v8::Array> keys;
    // Only the object's own keys become headers; inherited ones are not listed.
    if (headers->GetOwnPropertyNames(context).ToLocal(&keys)) {
      for (uint32_t i = 0; i < keys->Length(); ++i) {
        v8::Local<v8::Value> key;
        v8::Local<v8::Value> header;
        if (!keys->Get(context, i).ToLocal(&key) ||
            !headers->Get(context, key).ToLocal(&header)) {
          continue;
        }
        const std::string name = gin::V8ToString(isolate, key);
        if (header->IsArray()) {
          v8::Local<v8::Array> values = header.As<v8::Array>();
          for (uint32_t j = 0; j < values->Length(); ++j) {
            v8::Local<v8::Value> item;
            // Each text adds a header line of its own instead of being joined with the others.
            // Numbers are skipped inside a list, although a single number is accepted below.
            if (values->Get(context, j).ToLocal(&item) && item->IsString()) {
              head->headers->AddHeader(name, gin::V8ToString(isolate, item));
            }
          }
        } else if (header->IsString() || header->IsNumber()) {
          head->headers->AddHeader(name, gin::V8ToString(isolate, header));
        }
      }
    }
  }
  std::string mime_type = default_mime_type;
  std::string charset = default_charset;
  // The results are ignored because a failed read leaves the defaults from the caller in place.
  GetStringMember(isolate, answer, names::kAnswerMimeType, &mime_type);
  GetStringMember(isolate, answer, names::kAnswerCharset, &charset);
  std::string content_type;
  if (head->headers->GetNormalizedHeader("Content-Type", &content_type)) {
    // A header the script set wins over the answer's MIME type member. Parameters are cut off and
    // the rest is normalised, so " Text/HTML; charset=x" gives "text/html"; without a semicolon
    // the whole value is used.
    mime_type = base::ToLowerASCII(base::TrimWhitespaceASCII(
        content_type.substr(0, content_type.find(';')), base::TRIM_ALL));
  } else if (!mime_type.empty()) {
    // With the MIME type text/css and the character set utf-8 the line reads "text/css;
    // charset=utf-8". File and stream answers have no default type, so without one of their own
    // they get no such line.
    head->headers->AddHeader(
        "Content-Type",
        charset.empty() ? mime_type : mime_type + "; charset=" + charset);
  }
  head->mime_type = mime_type;
  head->charset = charset;
  return head;
}

// A redirect answer: a redirect status with a Location header.
std::optional<net::RedirectInfo> ReadRedirect(
    const network::ResourceRequest& request,
    const URLResponseHead& head) {
  const int code = head.headers->response_code();
  std::string location;
  // Both parts are needed: a 302 without a Location header is delivered as an ordinary response
  // with that status.
  if (!IsRedirectCode(code) ||
      !head.headers->GetNormalizedHeader("Location", &location)) {
    return std::nullopt;
  }
  net::RedirectInfo redirect;
  redirect.status_code = code;
  // A relative location such as "/b" is resolved against the URL of the request. If the result is
  // invalid, the answer is treated as no redirect.
  redirect.new_url = request.url.Resolve(location);
  if (!redirect.new_url.is_valid()) {
    return std::nullopt;
  }
  redirect.new_method = request.method;
  // A POST turns into a GET on 301, 302 and 303, while a PUT does so only on 303. A HEAD stays a
  // HEAD, and 307 and 308 keep any method.
  if ((code == 303 && request.method != "HEAD") ||
      ((code == 301 || code == 302) && request.method == "POST")) {
    redirect.new_method = "GET";
  }
  redirect.new_site_for_cookies = redirect.new_url;
  redirect.new_referrer =
      request.referrer.is_valid() ? request.referrer.spec() : std::string();
  redirect.new_referrer_policy = request.referrer_policy;
  return redirect;
}

// Tells the client about the redirect and leaves the rest of the load to a loader that owns
// itself. A body in the script's answer is not read.
void RespondWithRedirect(std::unique_ptr<PendingProtocolLoad> load,
                         const net::RedirectInfo& redirect,
                         URLResponseHeadPtr head) {
  mojo::Remote<URLLoaderClient> client(std::move(load->client));
  client->OnReceiveRedirect(redirect, std::move(head));
  new RedirectRestartLoader(redirect, std::move(load->loader), load->request_id,
                            load->options, std::move(load->request),
                            client.Unbind(), load->traffic_annotation,
                            std::move(load->factory));
}

// The roads an answer can take.
enum class Road { kStatus, kData, kFile, kNewRequest, kStream };

}  // namespace

PendingProtocolLoad::PendingProtocolLoad() = default;
PendingProtocolLoad::PendingProtocolLoad(PendingProtocolLoad&&) = default;
PendingProtocolLoad& PendingProtocolLoad::operator=(PendingProtocolLoad&&) =
    default;
PendingProtocolLoad::~PendingProtocolLoad() = default;

// The last reader set is the one in use, and null turns the lookup off again.
void SetSessionContextReader(SessionContextReader reader) {
  g_session_context_reader = reader;
}

AppBrowserContext* ReadSessionContext(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value) {
  return g_session_context_reader ? g_session_context_reader(isolate, value)
                                  : nullptr;
}

mojo::PendingRemote<URLLoaderFactory> CreateFileUrlLoaderFactory() {
  mojo::PendingRemote<URLLoaderFactory> remote;
  // No one holds the pointer: the factory deletes itself when its last pipe closes, so the
  // returned remote is what keeps it alive.
  new ArchiveFileUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

// The handler is copied into the factory, so one registered handler can serve several factories.
mojo::PendingRemote<URLLoaderFactory> CreateProtocolHandlerLoaderFactory(
    uint32_t kind,
    const SchemeHandlerCallback& handler) {
  mojo::PendingRemote<URLLoaderFactory> remote;
  new ProtocolHandlerUrlLoaderFactory(remote.InitWithNewPipeAndPassReceiver(),
                                      kind, handler);
  return remote;
}

// A once-callback owns the load, so a load is answered one time at most.
ProtocolAnswerCallback MakeProtocolAnswerCallback(
    std::unique_ptr<PendingProtocolLoad> load) {
  return base::BindOnce(&StartProtocolResponse, std::move(load));
}

// Decides in a fixed order: bare status, road, new request, redirect, body. The pipe ends a branch
// doesn't pass on close when `load` is destroyed on return.
void StartProtocolResponse(std::unique_ptr<PendingProtocolLoad> load,
                           gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> answer;
  // Calling back without an argument counts as undefined, which fits no road and ends in
  // ERR_FAILED.
  if (!args->GetNext(&answer)) {
    answer = v8::Undefined(isolate);
  }
  const bool is_bytes = node::Buffer::HasInstance(answer);
  const bool is_text = answer->IsString();
  // A buffer is an object to V8 as well, so it is excluded here; otherwise raw bytes could be
  // searched for members or taken for a stream.
  const bool is_object = answer->IsObject() && !is_bytes;

  // A number, or an object with a number under "error", is a bare status.
  v8::Local<v8::Value> member;
  if (answer->IsNumber()) {
    // The number is passed on unchanged as the net error, so -3 reaches the client as ERR_ABORTED.
    CompleteWithStatus(std::move(load->client),
                       URLLoaderCompletionStatus(
                           static_cast<int>(answer.As<v8::Number>()->Value())));
    return;
  }
  // Looked at before the data, so an answer with both a numeric error and a body ends with the
  // error.
  if (is_object && GetMember(isolate, answer, names::kAnswerError, &member) &&
      member->IsNumber()) {
    CompleteWithStatus(std::move(load->client),
                       URLLoaderCompletionStatus(
                           static_cast<int>(member.As<v8::Number>()->Value())));
    return;
  }

  // The road: fixed by the kind, or read from the answer's shape for a
  // handler of any kind.
  v8::Local<v8::Value> data;
  const bool has_data =
      is_object && GetMember(isolate, answer, names::kAnswerData, &data);
  const bool data_is_bytes = has_data && node::Buffer::HasInstance(data);
  const bool data_is_text = has_data && data->IsString();
  std::string path;
  Road road = Road::kStatus;
  switch (load->kind) {
    // The two kinds accept the same answers: bytes or text, either bare or under the data key.
    case kBufferHandler:
    case kStringHandler:
      if (is_bytes || is_text || data_is_bytes || data_is_text) {
        road = Road::kData;
      }
      break;
    case kFileHandler:
      // For this kind a bare text is a path, while a handler of any kind has its bare text sent as
      // the body.
      if (is_text) {
        path = gin::V8ToString(isolate, answer);
        road = Road::kFile;
      } else if (GetStringMember(isolate, answer, names::kAnswerPath, &path)) {
        road = Road::kFile;
      }
      break;
    case kHttpHandler:
      if (is_object && GetMember(isolate, answer, names::kAnswerUrl, &member) &&
          member->IsString()) {
        road = Road::kNewRequest;
      }
      break;
    case kStreamHandler:
      if (is_object) {
        road = Road::kStream;
      }
      break;
    case kFreeHandler:
      // The order of the tests settles answers that fit several roads: a text or byte body beats a
      // path, and a path beats a URL.
      if (is_bytes || is_text || data_is_bytes || data_is_text) {
        road = Road::kData;
      } else if (GetStringMember(isolate, answer, names::kAnswerPath, &path)) {
        road = Road::kFile;
      } else if (is_object &&
                 GetMember(isolate, answer, names::kAnswerUrl, &member) &&
                 member->IsString()) {
        road = Road::kNewRequest;
      } else if (is_object) {
        // Takes every object left over, including one with just a status and headers. Such an
        // answer can still become a redirect below; otherwise RespondWithStream fails it if it
        // holds no stream.
        road = Road::kStream;
      }
      break;
  }
  if (road == Road::kStatus) {
    CompleteWithStatus(std::move(load->client),
                       URLLoaderCompletionStatus(net::ERR_FAILED));
    return;
  }
  // Branches off before a head is built, so the answer's status code and headers have no effect on
  // this road.
  if (road == Road::kNewRequest) {
    RespondWithNewRequest(std::move(load->loader), std::move(load->client),
                          load->request, load->traffic_annotation, isolate,
                          answer);
    return;
  }

  const bool text_body = is_text || data_is_text;
  // Only the data road has defaults: a bare text gets "text/html; charset=utf-8" and a bare buffer
  // "text/html".
  URLResponseHeadPtr head =
      BuildHead(isolate, is_object ? answer : v8::Local<v8::Value>(),
                road == Road::kData ? "text/html" : "",
                road == Road::kData && text_body ? "utf-8" : "");
  if (std::optional<net::RedirectInfo> redirect =
          ReadRedirect(load->request, *head)) {
    RespondWithRedirect(std::move(load), *redirect, std::move(head));
    return;
  }
  switch (road) {
    case Road::kData: {
      // If the answer itself is not the body, `data` must be set, since this road was chosen only
      // for bytes or text in one of the two places. The loader end is not passed on and closes on
      // return; the client end lives until the posted completion.
      v8::Local<v8::Value> body = is_bytes || is_text ? answer : data;
      if (node::Buffer::HasInstance(body)) {
        RespondWithBuffer(std::move(load->client), std::move(head), body);
      } else {
        RespondWithData(std::move(load->client), std::move(head),
                        gin::V8ToString(isolate, body));
      }
      return;
    }
    case Road::kFile:
      RespondWithFile(std::move(load->loader), std::move(load->client),
                      std::move(head), load->request, base::FilePath(path),
                      isolate, answer);
      return;
    case Road::kStream:
      RespondWithStream(std::move(load->client), std::move(load->loader),
                        std::move(head), isolate, answer);
      return;
    // Both roads have returned above; they are listed so that the switch covers the whole enum
    // without a default case.
    case Road::kStatus:
    case Road::kNewRequest:
      return;
  }
}

}  // namespace vireo
