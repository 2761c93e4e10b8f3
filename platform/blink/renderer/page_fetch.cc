/*
 * Carries a page script's network loads between V8 and the browser's URL loader. `LoadFunction`
 * makes the script's entry point; `Start` reads its arguments, builds a request checked against
 * the frame, and files a `Load` in `loads_` under the id it returns. A load then takes one of two
 * paths: the whole body arrives at once through `OnLoaded`, or the head, the pieces and the end
 * arrive through `OnHead`, `OnPiece` and `OnEnded`. Callbacks find their load by id behind a weak
 * pointer, because the page can cancel it at any call into script.
 */
#include "platform/blink/renderer/page_fetch.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/cross_origin_reads.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_upload_stream.h"
#include "platform/blink/renderer/page_xml_http_request.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/subresource_integrity.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

// The explicit length lets text hold NUL characters and need no terminator. `ToLocalChecked` ends
// the process if V8 cannot make the string.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Converting a value that is not a string can run the page's own `toString`. When that throws, the
// converted pointer is null and the result is an empty string.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

}  // namespace

FetchParams::FetchParams() = default;
FetchParams::FetchParams(FetchParams&&) = default;
FetchParams& FetchParams::operator=(FetchParams&&) = default;
FetchParams::~FetchParams() = default;
FetchAnswer::FetchAnswer() = default;
FetchAnswer::FetchAnswer(FetchAnswer&&) = default;
FetchAnswer& FetchAnswer::operator=(FetchAnswer&&) = default;
FetchAnswer::~FetchAnswer() = default;

namespace {

// A non-empty `error` is what marks an answer as failed: `Answer` tests it before it looks at any
// other field.
FetchAnswer Failed() {
  FetchAnswer answer;
  answer.error = "Failed to fetch";
  return answer;
}

// The answer's head as the page may see it, its body not yet read.
FetchAnswer ReadHead(const GURL& document_url,
                     int32_t mode,
                     const GURL& final_url,
                     const network::mojom::URLResponseHead* head) {
  FetchAnswer answer;
  // Another origin's answer to a no-cors load shows nothing of itself.
  if (mode == network::kRequestModeNoCors &&
      IsOpaqueNoCorsResponse(document_url, final_url)) {
    // The status, headers and URL stay at their defaults, so the type is the only thing the page
    // learns. `OnHead` and `ReadAnswer` also test for this type to withhold the body.
    answer.type = "opaque";
    return answer;
  }
  answer.status = 200;
  answer.status_text = "OK";
  // A head without a status line (a file's, say) answers like a 200.
  if (head && head->headers && head->headers->response_code() > 0) {
    answer.status = head->headers->response_code();
    answer.status_text = head->headers->GetStatusText();
  }
  if (head && head->headers) {
    // Walks header lines, not distinct names, so a name sent on two lines gives two pairs in the
    // order received. Lines the page may not read are left out here, before they can reach script.
    size_t iter = 0;
    std::string name;
    std::string value;
    while (head->headers->EnumerateHeaderLines(&iter, &name, &value)) {
      if (IsReadableResponseHeader(*head, name)) {
        answer.headers.emplace_back(name, value);
      }
    }
  }
  answer.url = final_url.spec();
  answer.type =
      head && head->response_type == network::mojom::FetchResponseType::kCors
          ? "cors"
          : "basic";
  return answer;
}

// The answer of a finished load, as the page may see it.
FetchAnswer ReadAnswer(const GURL& document_url,
                       int32_t mode,
                       network::SimpleURLLoader* loader,
                       std::unique_ptr<std::string> body) {
  // A null body or a network error fails the fetch. A 404 with a body does not: its loader was
  // told to accept HTTP error results, so it comes through as an ordinary answer with status 404.
  if (!body || loader->NetError() != 0) {
    return Failed();
  }
  FetchAnswer answer = ReadHead(document_url, mode, loader->GetFinalURL(),
                                loader->ResponseInfo());
  if (answer.type != "opaque") {
    answer.body = std::move(*body);
  }
  return answer;
}

}  // namespace

// Hands a piece-by-piece load's body to its fetch, by the load's id: the
// fetch may drop the load (and this) from inside either call.
class PageFetch::PieceLoad : public network::SimpleURLLoaderStreamConsumer {
 public:
  // Holds a weak pointer and an id instead of a `Load`, so a call arriving after
  // `PageFetch::Reset` does nothing, and one for a cancelled load finds no entry in `loads_`.
  PieceLoad(base::WeakPtr<PageFetch> fetch, int id)
      : fetch_(std::move(fetch)), id_(id) {}

  void OnDataReceived(std::string_view data,
                      base::OnceClosure resume) override {
    if (fetch_) {
      fetch_->OnPiece(id_, data, std::move(resume));
    }
  }
  void OnComplete(bool success) override {
    if (fetch_) {
      fetch_->OnEnded(id_, success);
    }
  }
  // Nothing to do, as the loads made here set no retry options.
  void OnRetry(base::OnceClosure start_retry) override {}

 private:
  base::WeakPtr<PageFetch> fetch_;
  const int id_;
};

// One load in progress, owned by `loads_`. `consumer` and `pieces` are set only when the body goes
// to the page piece by piece; without them the loader gathers the body itself. `upload` and `pull`
// are set together, and only for a streamed request body.
struct PageFetch::Load {
  // Declared before the loader, so the loader goes first.
  std::unique_ptr<PieceLoad> consumer;
  std::unique_ptr<network::SimpleURLLoader> loader;
  // The context that called `Start`; later callbacks enter it again, since they arrive from the
  // loader with no script running.
  v8::Global<v8::Context> context;
  v8::Global<v8::Function> done;
  v8::Global<v8::Function> pieces;
  // The loader's go-ahead for the next piece, until the page asks for it.
  base::OnceClosure resume;
  // Whether the load was asked to stop reading from the connection: the
  // page's queue is full.
  bool net_paused = false;
  // Whether `done` heard the head; a load failing before it rejects.
  bool head_given = false;
  // A body the page's stream gives, and the page's function asked for
  // each chunk.
  std::unique_ptr<PageUploadStream> upload;
  v8::Global<v8::Function> pull;
};

PageFetch::PageFetch(WebLocalFrame* frame) : frame_(frame) {}

PageFetch::~PageFetch() = default;

void PageFetch::Reset() {
  // Weak pointers go first, so that nothing still queued can reach this object while the loads are
  // destroyed. The page's functions are not called for dropped loads. `next_id_` keeps counting,
  // so an old id held by script cannot name a later load.
  weak_factory_.InvalidateWeakPtrs();
  loads_.clear();
}

v8::Local<v8::Function> PageFetch::LoadFunction(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  // The four functions hold a bare pointer to this object, which V8 does not keep alive, so they
  // must not be called once it is destroyed.
  v8::Local<v8::External> data = v8::External::New(isolate, this);
  v8::Local<v8::Function> load;
  v8::Local<v8::Function> resume;
  v8::Local<v8::Function> cancel;
  v8::Local<v8::Function> upload;
  // The numbers 2, 5, 1 and 1 set only the functions' `length` property; V8 does not enforce them,
  // which is why the callbacks check their arguments themselves. `kThrow` makes `new` on them
  // throw.
  if (!v8::Function::New(context, &PageFetch::Upload, data, 2,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&upload) ||
      !v8::Function::New(context, &PageFetch::Start, data, 5,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&load) ||
      !v8::Function::New(context, &PageFetch::Resume, data, 1,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&resume) ||
      !v8::Function::New(context, &PageFetch::Cancel, data, 1,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&cancel) ||
      !load->Set(context, V8Text(isolate, "resume"), resume).FromMaybe(false) ||
      !load->Set(context, V8Text(isolate, "cancel"), cancel).FromMaybe(false) ||
      !load->Set(context, V8Text(isolate, "upload"), upload).FromMaybe(false)) {
    return {};
  }
  // Only the load function leaves the handle scope; the other three stay reachable as its
  // properties `resume`, `cancel` and `upload`. If making or attaching one fails, the caller gets
  // an empty handle instead of a partly equipped function.
  return scope.Escape(load);
}

// static
FetchAnswer PageFetch::HeadAnswer(const GURL& document_url,
                                  int32_t mode,
                                  const GURL& final_url,
                                  const network::mojom::URLResponseHead* head) {
  return ReadHead(document_url, mode, final_url, head);
}

// static
void PageFetch::ReadLoadArguments(
    const v8::FunctionCallbackInfo<v8::Value>& info,
    FetchParams* params) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Arguments go by position: 1 method, 2 header lines, 3 body, 5 mode, 6 credentials, 8 referrer,
  // 9 referrer policy, 10 integrity. `Start` reads the address at 0 and the functions at 4, 7 and
  // 11 itself. An optional one that is missing or not a string keeps the default in `FetchParams`,
  // so a call with six arguments can set the mode and nothing after it.
  params->method = TextOf(isolate, info[1]);
  if (info.Length() > 5 && info[5]->IsString()) {
    params->mode = TextOf(isolate, info[5]);
  }
  if (info.Length() > 6 && info[6]->IsString()) {
    params->credentials = TextOf(isolate, info[6]);
  }
  if (info.Length() > 8 && info[8]->IsString()) {
    params->referrer = TextOf(isolate, info[8]);
  }
  if (info.Length() > 9 && info[9]->IsString()) {
    params->referrer_policy = TextOf(isolate, info[9]);
  }
  if (info.Length() > 10 && info[10]->IsString()) {
    params->integrity = TextOf(isolate, info[10]);
  }
  // Expects an array of `[name, value]` arrays. An entry that is not an array, or whose parts
  // cannot be read, is skipped without failing the load; names and values of other types are
  // converted to text.
  if (info[2]->IsArray()) {
    v8::Local<v8::Array> lines = info[2].As<v8::Array>();
    for (uint32_t i = 0; i < lines->Length(); ++i) {
      v8::Local<v8::Value> line;
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      if (lines->Get(context, i).ToLocal(&line) && line->IsArray() &&
          line.As<v8::Array>()->Get(context, 0).ToLocal(&name) &&
          line.As<v8::Array>()->Get(context, 1).ToLocal(&value)) {
        params->headers.emplace_back(TextOf(isolate, name),
                                     TextOf(isolate, value));
      }
    }
  }
  // The body's type is in the page's headers, when it has one.
  if (info[3]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[3].As<v8::ArrayBufferView>();
    // Copied, so the page can change its buffer after the call. A view of zero bytes still sets
    // `body`, which makes an empty body distinct from none.
    std::vector<uint8_t> bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    params->body = std::move(bytes);
  }
}

// static
void PageFetch::Answer(v8::Local<v8::Context> context,
                       v8::Local<v8::Function> done,
                       const FetchAnswer& answer,
                       bool with_body) {
  v8::Isolate* isolate = context->GetIsolate();
  // The page tells the outcomes apart by the first argument: a failure passes only the error text,
  // a success passes null followed by seven values. The caller provides the handle scope and the
  // entered context.
  if (!answer.error.empty()) {
    v8::Local<v8::Value> argv[] = {V8Text(isolate, answer.error)};
    done->Call(context, v8::Undefined(isolate), 1, argv)
        .FromMaybe(v8::Local<v8::Value>());
    return;
  }
  v8::Local<v8::Array> lines = v8::Array::New(isolate);
  uint32_t index = 0;
  for (const auto& [name, value] : answer.headers) {
    v8::Local<v8::Value> pair[] = {V8Text(isolate, name),
                                   V8Text(isolate, value)};
    lines->Set(context, index++, v8::Array::New(isolate, pair, 2)).Check();
  }
  // The body goes out twice: as text, where invalid UTF-8 is replaced, and as exact bytes. Without
  // `with_body` the bytes argument is null. The copy is skipped for an empty body.
  v8::Local<v8::ArrayBuffer> bytes =
      v8::ArrayBuffer::New(isolate, answer.body.size());
  if (!answer.body.empty()) {
    std::memcpy(bytes->GetBackingStore()->Data(), answer.body.data(),
                answer.body.size());
  }
  v8::Local<v8::Value> argv[] = {
      v8::Null(isolate),
      v8::Integer::New(isolate, answer.status),
      V8Text(isolate, answer.status_text),
      lines,
      V8Text(isolate, answer.body),
      with_body ? bytes.As<v8::Value>() : v8::Null(isolate).As<v8::Value>(),
      V8Text(isolate, answer.url),
      V8Text(isolate, answer.type)};
  done->Call(context, v8::Undefined(isolate), 8, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

// static
std::unique_ptr<network::ResourceRequest> PageFetch::MakeFrameRequest(
    WebLocalFrame* frame,
    FetchParams params,
    int32_t* mode_out) {
  // Null stands for every refusal, and `mode_out` is then left unwritten. An unset address lands
  // here too, as an empty URL is not valid. Mode and credentials arrive as text, and a name that
  // does not parse refuses the load instead of falling back to a default.
  URLLoaderFactoryBundle* factories = frame->subresource_loader_factories();
  if (!params.url.is_valid() || !SchemeAllowsFetch(params.url.scheme()) ||
      !factories) {
    return nullptr;
  }
  const std::optional<int32_t> mode = RequestModeFromString(params.mode);
  const std::optional<int32_t> credentials =
      CredentialsModeFromString(params.credentials);
  if (!mode || !credentials ||
      (*mode == network::kRequestModeNoCors &&
       !IsNoCorsMethod(params.method))) {
    return nullptr;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = params.url;
  request->method = params.method;
  request->mode = *mode;
  request->credentials_mode = *credentials;
  // The frame's own referrer is set first and then adjusted. An empty `params.referrer` removes
  // it, `about:client` keeps it, and another address replaces it only when it is valid and of the
  // document's origin. An address of another origin therefore leaves the frame's referrer in
  // place.
  frame->SetRequestReferrer(request.get(), params.referrer_policy);
  if (params.referrer.empty()) {
    request->referrer = GURL();
  } else if (params.referrer != "about:client") {
    const GURL asked(params.referrer);
    if (asked.is_valid() &&
        SerializedOriginOf(asked) == frame->DocumentOriginText()) {
      request->referrer = asked;
    }
  }
  request->request_initiator = frame->DocumentOriginText();
  for (const auto& [name, value] : params.headers) {
    // The page may not set the names the fetch rules forbid; they are
    // dropped, as the request's own headers decide them.
    if (PageXmlHttpRequest::IsAllowedRequestHeader(name, value)) {
      request->headers.SetHeader(name, value);
    }
  }
  // Has to follow the loop above, since it narrows the headers already set on the request.
  if (*mode == network::kRequestModeNoCors) {
    KeepNoCorsHeaders(&request->headers);
  }
  // A streamed body wins over a byte body when both are given. The pipe is marked read-once
  // because its chunks are gone once read, while bytes held in memory can be sent again.
  if (params.chunked_upload.is_valid()) {
    auto upload = base::MakeRefCounted<network::ResourceRequestBody>();
    upload->SetToChunkedDataPipe(
        std::move(params.chunked_upload),
        network::ResourceRequestBody::ReadOnlyOnce::kReadOnlyOnce);
    request->request_body = std::move(upload);
  } else if (params.body) {
    auto upload = base::MakeRefCounted<network::ResourceRequestBody>();
    upload->AppendBytes(std::move(*params.body));
    request->request_body = std::move(upload);
  }
  *mode_out = *mode;
  return request;
}

// static
std::unique_ptr<network::SimpleURLLoader> PageFetch::StartFrameLoad(
    WebLocalFrame* frame,
    FetchParams params,
    base::OnceCallback<void(FetchAnswer)> done) {
  int32_t mode = 0;
  // Copied out before `params` is moved into the request, because the check can only be made when
  // the whole body is there.
  std::string integrity = params.integrity;
  std::unique_ptr<network::ResourceRequest> request =
      MakeFrameRequest(frame, std::move(params), &mode);
  if (!request) {
    return nullptr;
  }
  std::unique_ptr<network::SimpleURLLoader> loader =
      network::SimpleURLLoader::Create(std::move(request), 0);
  // A fetch resolves with any status; only a failed load rejects.
  loader->SetAllowHttpErrorResults(true);
  // The callback needs the loader's final URL and head, but the loader is returned to the caller,
  // so a bare pointer is bound. It holds because the loader owns the callback: deleting the loader
  // drops the callback unrun.
  network::SimpleURLLoader* raw = loader.get();
  raw->DownloadToString(
      frame->subresource_loader_factories(),
      base::BindOnce(
          [](network::SimpleURLLoader* loader, GURL document_url, int32_t mode,
             std::string integrity, base::OnceCallback<void(FetchAnswer)> done,
             std::unique_ptr<std::string> body) {
            // Judged against the document URL bound when the load started, not the one the frame
            // has when the body arrives.
            FetchAnswer answer =
                ReadAnswer(document_url, mode, loader, std::move(body));
            // An opaque answer shows no body to check: it never matches.
            if (!integrity.empty() && answer.error.empty() &&
                (answer.type == "opaque" ||
                 !MatchesIntegrity(integrity, answer.body))) {
              // Built before `answer` is replaced, as the message is made from the body that
              // failed the check. The final URL is put back afterwards for the console message in
              // `OnLoaded`.
              std::string refused = IntegrityErrorMessage(
                  loader->GetFinalURL().spec(), answer.body);
              answer = Failed();
              answer.url = loader->GetFinalURL().spec();
              answer.integrity_error = std::move(refused);
            }
            std::move(done).Run(std::move(answer));
          },
          raw, frame->GetDocumentUrl(), mode, std::move(integrity),
          std::move(done)));
  return loader;
}

// static
void PageFetch::Start(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageFetch*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Without a function at position 4 there is nobody to answer, so the call returns undefined and
  // starts nothing.
  if (info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  v8::Local<v8::Function> done = info[4].As<v8::Function>();
  FetchParams params;
  PageDocument* document = self->frame_->document();
  // With no document the URL stays unset, `MakeFrameRequest` refuses it, and the page hears the
  // failure through `done` like that of another refused request.
  if (document) {
    params.url = ResolvePageUrl(document->base_url(), TextOf(isolate, info[0]));
  }
  ReadLoadArguments(info, &params);
  // Bound into the callbacks now, but counted up only once a loader exists, so a refused request
  // uses up no id and returns undefined to the page.
  const int id = self->next_id_;
  auto load = std::make_unique<Load>();
  // The stream asks for chunks through `PullUpload`, which calls this function; the page answers
  // with `upload(id, chunk)`. `Bind` gives the pipe that the request reads from.
  if (info.Length() > 11 && info[11]->IsFunction()) {
    load->pull.Reset(isolate, info[11].As<v8::Function>());
    load->upload = std::make_unique<PageUploadStream>(base::BindRepeating(
        &PageFetch::PullUpload, self->weak_factory_.GetWeakPtr(), id));
    params.chunked_upload = load->upload->Bind();
  }
  if (info.Length() > 7 && info[7]->IsFunction()) {
    int32_t mode = 0;
    std::unique_ptr<network::ResourceRequest> request =
        MakeFrameRequest(self->frame_, std::move(params), &mode);
    if (!request) {
      // `done` runs inside the page's own call here, before it has returned, unlike the answers
      // that come from the loader.
      Answer(context, done, Failed());
      return;
    }
    load->pieces.Reset(isolate, info[7].As<v8::Function>());
    load->consumer =
        std::make_unique<PieceLoad>(self->weak_factory_.GetWeakPtr(), id);
    load->loader = network::SimpleURLLoader::Create(std::move(request), 0);
    load->loader->SetAllowHttpErrorResults(true);
    load->loader->SetOnResponseStartedCallback(base::BindOnce(
        [](base::WeakPtr<PageFetch> fetch, int id, GURL document_url,
           int32_t mode, const GURL& final_url,
           const network::mojom::URLResponseHead& head) {
          if (fetch) {
            fetch->OnHead(id, ReadHead(document_url, mode, final_url, &head));
          }
        },
        self->weak_factory_.GetWeakPtr(), id, self->frame_->GetDocumentUrl(),
        mode));
  } else {
    load->loader =
        StartFrameLoad(self->frame_, std::move(params),
                       base::BindOnce(&PageFetch::OnLoaded,
                                      self->weak_factory_.GetWeakPtr(), id));
    if (!load->loader) {
      Answer(context, done, Failed());
      return;
    }
  }
  ++self->next_id_;
  load->context.Reset(isolate, context);
  load->done.Reset(isolate, done);
  // Bare pointers are taken before the `Load` moves into the map; its address does not change with
  // the move. The entry has to be there before the stream starts, because `OnHead` and `OnPiece`
  // drop calls whose id they cannot find. A null `consumer` means `StartFrameLoad` has already
  // started the download.
  network::SimpleURLLoader* loader = load->loader.get();
  PieceLoad* consumer = load->consumer.get();
  self->loads_[id] = std::move(load);
  info.GetReturnValue().Set(id);
  if (consumer) {
    loader->DownloadAsStream(self->frame_->subresource_loader_factories(),
                             consumer);
  }
}

// static
void PageFetch::Resume(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageFetch*>(info.Data().As<v8::External>()->Value());
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  // An unknown id, or a load with no piece waiting, makes this a no-op. Posting moves `resume` out
  // and leaves it null, so a second call for the same piece does nothing either.
  auto found = self->loads_.find(id);
  if (found == self->loads_.end() || !found->second->resume) {
    return;
  }
  Load* load = found->second.get();
  // Undoes the pause from `OnPiece`, so that the connection is read again as well as the next
  // piece handed over.
  if (load->net_paused) {
    load->net_paused = false;
    load->loader->ResumeReadingBodyFromNet();
  }
  // Later, not from inside the loader's hand-over of the piece before.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, std::move(load->resume));
}

// static
void PageFetch::Cancel(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Neither `done` nor `pieces` is told of a cancel. An unknown or finished id erases nothing.
  auto* self = static_cast<PageFetch*>(info.Data().As<v8::External>()->Value());
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  // Deleting the loader cancels the load in the browser.
  self->loads_.erase(id);
}

// static
void PageFetch::Upload(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageFetch*>(info.Data().As<v8::External>()->Value());
  const int id =
      info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  auto found = self->loads_.find(id);
  if (found == self->loads_.end() || !found->second->upload) {
    return;
  }
  PageUploadStream* upload = found->second->upload.get();
  // Three cases, tried in this order: `upload(7, null, true)` fails the stream of load 7,
  // `upload(7, view)` adds a chunk, and `upload(7)` ends the body. A view of zero bytes counts as
  // a chunk, not as the end.
  if (info.Length() > 2 && info[2]->IsTrue()) {
    upload->Fail();
  } else if (info[1]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    std::string chunk(view->ByteLength(), '\0');
    view->CopyContents(chunk.data(), chunk.size());
    upload->Push(std::move(chunk));
  } else {
    upload->End();
  }
}

void PageFetch::PullUpload(int id) {
  auto found = loads_.find(id);
  // The load may have ended or been cancelled since the stream was made, so it is looked up again
  // at each request for a chunk.
  if (found == loads_.end() || found->second->pull.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = found->second->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The page's function may cancel this load while it runs, so `found` must not be used after the
  // call. An exception from it is dropped by the TryCatch.
  found->second->pull.Get(isolate)
      ->Call(context, v8::Undefined(isolate), 0, nullptr)
      .FromMaybe(v8::Local<v8::Value>());
}

// The caller holds the handle scope. The page may delete `load` during the call by cancelling it,
// so nothing here reads it afterwards; the function and context are already local handles by then.
void PageFetch::CallPieces(Load* load, int argc, v8::Local<v8::Value>* argv) {
  v8::Isolate* isolate = frame_->isolate();
  v8::Local<v8::Context> context = load->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  load->pieces.Get(isolate)
      ->Call(context, v8::Undefined(isolate), argc, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

void PageFetch::OnHead(int id, FetchAnswer answer) {
  auto found = loads_.find(id);
  if (found == loads_.end()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = found->second->context.Get(isolate);
  v8::Local<v8::Function> done = found->second->done.Get(isolate);
  // Set before the page is called, and read by `OnEnded`: from here on a network failure is told
  // through `pieces`, because `done` has had its answer.
  found->second->head_given = true;
  // An opaque answer has no body to read: the load ends here.
  std::unique_ptr<Load> ended;
  // Taken out of the map before `done` runs, so a cancel from inside it finds nothing. `ended`
  // keeps the loader, whose callback is running, alive until this function returns. `pieces` is
  // never called for such a load.
  if (answer.type == "opaque") {
    ended = std::move(found->second);
    loads_.erase(found);
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  Answer(context, done, answer, /*with_body=*/false);
}

void PageFetch::OnPiece(int id,
                        std::string_view piece,
                        base::OnceClosure resume) {
  auto found = loads_.find(id);
  if (found == loads_.end()) {
    return;
  }
  Load* load = found->second.get();
  // Stored before the page hears of the piece, so that it can call `resume(id)` from inside its
  // function.
  load->resume = std::move(resume);
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // The loader lends `piece` only for this call, so the page gets a buffer of its own that it may
  // keep.
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, piece.size());
  std::memcpy(buffer->Data(), piece.data(), piece.size());
  v8::Local<v8::Value> argv[] = {v8::Uint8Array::New(buffer, 0, piece.size())};
  // The page may cancel the load from inside: found again after.
  CallPieces(load, 1, argv);
  // If the page asked for more from inside the call, `resume` is already empty and reading goes on
  // without a pause. If it did not, the go-ahead is still held and the connection is paused until
  // `Resume`.
  found = loads_.find(id);
  if (found != loads_.end() && found->second->resume &&
      !found->second->net_paused) {
    // The page's queue is full: the connection waits too, so what waits
    // for the page stays the pipes' worth.
    found->second->net_paused = true;
    found->second->loader->PauseReadingBodyFromNet();
  }
}

void PageFetch::OnEnded(int id, bool success) {
  auto found = loads_.find(id);
  if (found == loads_.end()) {
    return;
  }
  // Moved out first, so the load outlives the page's call even if that call cancels the same id.
  std::unique_ptr<Load> load = std::move(found->second);
  loads_.erase(found);
  // A load that failed before its head came has no response to report and leaves no timing entry.
  if (load->loader && load->loader->ResponseInfo()) {
    ReportResourceTiming(frame_, "fetch", *load->loader);
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // With no head given, `done` hears a failure whatever `success` says, so the page is not left
  // waiting for an answer.
  if (!load->head_given) {
    v8::Local<v8::Context> context = load->context.Get(isolate);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    Answer(context, load->done.Get(isolate), Failed());
    return;
  }
  // The end is told from a piece by its arguments: a piece is one `Uint8Array`, the end is null
  // followed by a text that is empty on success.
  v8::Local<v8::Value> argv[] = {
      v8::Null(isolate), V8Text(isolate, success ? "" : "network error")};
  CallPieces(load.get(), 2, argv);
  // The loader is inside its own callback: it allows being deleted here.
}

void PageFetch::OnLoaded(int id, FetchAnswer answer) {
  auto found = loads_.find(id);
  if (found == loads_.end()) {
    return;
  }
  // The local owner keeps the loader alive while its own completion callback is running, and
  // deletes it on return.
  std::unique_ptr<Load> load = std::move(found->second);
  loads_.erase(found);
  if (load->loader && load->loader->ResponseInfo()) {
    ReportResourceTiming(frame_, "fetch", *load->loader);
  }
  // The details go to the console alone; the page's `done` gets just the general "Failed to fetch"
  // text.
  if (!answer.integrity_error.empty()) {
    frame_->AddConsoleMessage(ConsoleMessageLevel::kError,
                              answer.integrity_error, 0, answer.url);
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = load->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  Answer(context, load->done.Get(isolate), answer);
}

}  // namespace blink
