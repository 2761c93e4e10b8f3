#include "platform/blink/renderer/page_fetch.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/cross_origin_reads.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_xml_http_request.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

}  // namespace

struct PageFetch::Load {
  std::unique_ptr<network::SimpleURLLoader> loader;
  int32_t mode = network::kRequestModeCors;
  v8::Global<v8::Context> context;
  v8::Global<v8::Function> done;
};

PageFetch::PageFetch(WebLocalFrame* frame) : frame_(frame) {}

PageFetch::~PageFetch() = default;

void PageFetch::Reset() {
  weak_factory_.InvalidateWeakPtrs();
  loads_.clear();
}

v8::Local<v8::Function> PageFetch::LoadFunction(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Function> load;
  if (!v8::Function::New(context, &PageFetch::Start,
                         v8::External::New(isolate, this), 5,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&load)) {
    return {};
  }
  return scope.Escape(load);
}

// static
void PageFetch::Start(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageFetch*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  v8::Local<v8::Function> done = info[4].As<v8::Function>();
  auto fail = [&](const char* message) {
    v8::Local<v8::Value> argv[] = {V8Text(isolate, message)};
    done->Call(context, v8::Undefined(isolate), 1, argv)
        .FromMaybe(v8::Local<v8::Value>());
  };
  PageDocument* document = self->frame_->document();
  const GURL url =
      document ? ResolvePageUrl(document->base_url(), TextOf(isolate, info[0]))
               : GURL();
  URLLoaderFactoryBundle* factories =
      self->frame_->subresource_loader_factories();
  network::mojom::URLLoaderFactory* factory =
      url.is_valid() ? factories : nullptr;
  if (!url.is_valid() || !SchemeAllowsFetch(url.scheme()) || !factory) {
    fail("Failed to fetch");
    return;
  }
  // The mode and credentials the page's Request carries; fetch's own
  // defaults otherwise.
  const std::optional<int32_t> mode = RequestModeFromString(
      info.Length() > 5 && info[5]->IsString() ? TextOf(isolate, info[5])
                                               : std::string("cors"));
  const std::optional<int32_t> credentials = CredentialsModeFromString(
      info.Length() > 6 && info[6]->IsString() ? TextOf(isolate, info[6])
                                               : std::string("same-origin"));
  const std::string method = TextOf(isolate, info[1]);
  if (!mode || !credentials ||
      (*mode == network::kRequestModeNoCors && !IsNoCorsMethod(method))) {
    fail("Failed to fetch");
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = url;
  request->method = method;
  request->mode = *mode;
  request->credentials_mode = *credentials;
  request->referrer = self->frame_->GetDocumentUrl();
  request->request_initiator =
      SerializedOriginOf(self->frame_->GetDocumentUrl());
  if (info[2]->IsArray()) {
    v8::Local<v8::Array> lines = info[2].As<v8::Array>();
    for (uint32_t i = 0; i < lines->Length(); ++i) {
      v8::Local<v8::Value> line;
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      if (lines->Get(context, i).ToLocal(&line) && line->IsArray() &&
          line.As<v8::Array>()->Get(context, 0).ToLocal(&name) &&
          line.As<v8::Array>()->Get(context, 1).ToLocal(&value)) {
        // The page may not set the names the fetch rules forbid; they
        // are dropped, as the request's own headers decide them.
        std::string header_name = TextOf(isolate, name);
        std::string header_value = TextOf(isolate, value);
        if (PageXmlHttpRequest::IsAllowedRequestHeader(header_name,
                                                       header_value)) {
          request->headers.SetHeader(header_name, header_value);
        }
      }
    }
  }
  if (*mode == network::kRequestModeNoCors) {
    KeepNoCorsHeaders(&request->headers);
  }
  // The body's type is in the page's headers, when it has one.
  if (info[3]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[3].As<v8::ArrayBufferView>();
    std::vector<uint8_t> bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    auto upload = base::MakeRefCounted<network::ResourceRequestBody>();
    upload->AppendBytes(std::move(bytes));
    request->request_body = std::move(upload);
  }
  std::unique_ptr<network::SimpleURLLoader> loader =
      network::SimpleURLLoader::Create(std::move(request), 0);
  // A fetch resolves with any status; only a failed load rejects.
  loader->SetAllowHttpErrorResults(true);
  auto load = std::make_unique<Load>();
  load->mode = *mode;
  load->context.Reset(isolate, context);
  load->done.Reset(isolate, done);
  network::SimpleURLLoader* raw = loader.get();
  load->loader = std::move(loader);
  const int id = self->next_id_++;
  self->loads_[id] = std::move(load);
  raw->DownloadToString(factory,
                        base::BindOnce(&PageFetch::OnLoaded,
                                       self->weak_factory_.GetWeakPtr(), id));
}

void PageFetch::OnLoaded(int id, std::unique_ptr<std::string> body) {
  auto found = loads_.find(id);
  if (found == loads_.end()) {
    return;
  }
  std::unique_ptr<Load> load = std::move(found->second);
  loads_.erase(found);
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = load->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> done = load->done.Get(isolate);
  const network::mojom::URLResponseHead* head = load->loader->ResponseInfo();
  if (!body || load->loader->NetError() != 0) {
    v8::Local<v8::Value> argv[] = {V8Text(isolate, "Failed to fetch")};
    done->Call(context, v8::Undefined(isolate), 1, argv)
        .FromMaybe(v8::Local<v8::Value>());
    return;
  }
  const GURL final_url = load->loader->GetFinalURL();
  // Another origin's answer to a no-cors load shows nothing of itself.
  if (load->mode == network::kRequestModeNoCors &&
      IsOpaqueNoCorsResponse(frame_->GetDocumentUrl(), final_url)) {
    v8::Local<v8::Value> argv[] = {
        v8::Null(isolate),   v8::Integer::New(isolate, 0),
        V8Text(isolate, ""), v8::Array::New(isolate),
        V8Text(isolate, ""), v8::ArrayBuffer::New(isolate, 0),
        V8Text(isolate, ""), V8Text(isolate, "opaque")};
    done->Call(context, v8::Undefined(isolate), 8, argv)
        .FromMaybe(v8::Local<v8::Value>());
    return;
  }
  int status = 200;
  std::string status_text = "OK";
  v8::Local<v8::Array> lines = v8::Array::New(isolate);
  // A head without a status line (a file's, say) answers like a 200.
  if (head && head->headers && head->headers->response_code() > 0) {
    status = head->headers->response_code();
    status_text = head->headers->GetStatusText();
  }
  if (head && head->headers) {
    size_t iter = 0;
    std::string name;
    std::string value;
    uint32_t index = 0;
    while (head->headers->EnumerateHeaderLines(&iter, &name, &value)) {
      if (!IsReadableResponseHeader(*head, name)) {
        continue;
      }
      v8::Local<v8::Value> pair[] = {V8Text(isolate, name),
                                     V8Text(isolate, value)};
      lines->Set(context, index++, v8::Array::New(isolate, pair, 2)).Check();
    }
  }
  v8::Local<v8::ArrayBuffer> bytes =
      v8::ArrayBuffer::New(isolate, body->size());
  if (!body->empty()) {
    std::memcpy(bytes->GetBackingStore()->Data(), body->data(), body->size());
  }
  v8::Local<v8::Value> argv[] = {
      v8::Null(isolate),
      v8::Integer::New(isolate, status),
      V8Text(isolate, status_text),
      lines,
      V8Text(isolate, *body),
      bytes,
      V8Text(isolate, final_url.spec()),
      V8Text(isolate, head && head->response_type ==
                                  network::mojom::FetchResponseType::kCors
                          ? "cors"
                          : "basic")};
  done->Call(context, v8::Undefined(isolate), 8, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

}  // namespace blink
