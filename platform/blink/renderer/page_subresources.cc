#include "platform/blink/renderer/page_subresources.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/public/platform/web_cache.h"
#include "platform/blink/renderer/canvas_2d_natives.h"
#include "platform/blink/renderer/cross_origin_reads.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document_changes.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_svg_paint.h"
#include "platform/blink/renderer/subresource_integrity.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"
#include "platform/ui/gfx/codec/image_decoder.h"

namespace blink {
namespace {

v8::Local<v8::Value> Property(v8::Local<v8::Context> context,
                              v8::Local<v8::Value> object,
                              const char* name) {
  v8::Local<v8::Value> value;
  if (!object->IsObject() ||
      !object.As<v8::Object>()
           ->Get(context, gin::StringToV8(context->GetIsolate(), name))
           .ToLocal(&value)) {
    return v8::Undefined(context->GetIsolate());
  }
  return value;
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  if (value->IsString()) {
    gin::ConvertFromV8(isolate, value, &text);
  }
  return text;
}

}  // namespace

PageSubresources::PageSubresources(WebLocalFrame* frame) : frame_(frame) {}

PageSubresources::~PageSubresources() {
  if (!cell_.IsEmpty()) {
    v8::HandleScope handle_scope(frame_->isolate());
    cell_.Get(frame_->isolate())->SetAlignedPointerInInternalField(0, nullptr);
    cell_.Reset();
  }
}

void PageSubresources::Start() {
  PageDocument* document = frame_->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> list;
  if (document->realm()->Call("styleResources", 1, argv).ToLocal(&list)) {
    StartList(list, document->base_url(), -1);
  }
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> sink;
  if (!cell_template->NewInstance(context).ToLocal(&cell) ||
      !v8::Function::New(context, &PageSubresources::OnResourcesAdded, cell)
           .ToLocal(&sink)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  v8::Local<v8::Value> watch_argv[] = {document->document(), sink};
  document->realm()->Call("watchResources", 2, watch_argv).IsEmpty();
}

// static
void PageSubresources::OnResourcesAdded(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageSubresources*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  if (!self || info.Length() < 1 || !self->frame_->document()) {
    return;
  }
  self->StartList(info[0], self->frame_->document()->base_url(), -1);
}

void PageSubresources::StartList(v8::Local<v8::Value> list,
                                 const GURL& base,
                                 int root) {
  if (!list->IsArray()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::Local<v8::Context> context = frame_->document()->context();
  v8::Local<v8::Array> items = list.As<v8::Array>();
  for (uint32_t i = 0; i < items->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!items->Get(context, i).ToLocal(&item)) {
      continue;
    }
    v8::Local<v8::Value> target = Property(context, item, "target");
    const std::string kind_text =
        TextOf(isolate, Property(context, item, "kind"));
    const std::string href = TextOf(isolate, Property(context, item, "href"));
    if (!target->IsObject()) {
      continue;
    }
    Kind kind = kind_text == "stylesheet" ? Kind::kStylesheet
                : kind_text == "import"   ? Kind::kImport
                                          : Kind::kImage;
    int owner = root;
    if (owner < 0) {
      // A link's or an image's loads are its own; a style element's
      // imports have no element to tell.
      owner = next_id_++;
      Root& made = roots_[owner];
      made.fires = kind != Kind::kImport;
      if (made.fires) {
        made.element.Reset(isolate, target.As<v8::Object>());
      }
      frame_->document()->DelayLoadEvent();
    }
    const GURL url = ResolvePageUrl(base, href);
    if (!url.is_valid()) {
      roots_[owner].failed = kind != Kind::kImport;
      ++roots_[owner].pending;
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&PageSubresources::Finish,
                                    weak_factory_.GetWeakPtr(), owner));
      continue;
    }
    if (kind == Kind::kImport &&
        !roots_[owner].imported.insert(url.spec()).second) {
      continue;
    }
    LoadOptions options;
    options.integrity = TextOf(isolate, Property(context, item, "integrity"));
    options.referrer_policy =
        TextOf(isolate, Property(context, item, "referrerPolicy"));
    v8::Local<v8::Value> cross_origin = Property(context, item, "crossOrigin");
    if (cross_origin->IsString()) {
      options.cross_origin = TextOf(isolate, cross_origin);
    }
    Load(owner, kind, target.As<v8::Object>(), url, options);
  }
}

void PageSubresources::Load(int root,
                            Kind kind,
                            v8::Local<v8::Object> target,
                            const GURL& url,
                            const LoadOptions& options) {
  ++roots_[root].pending;
  const int id = next_id_++;
  Fetch& fetch = fetches_[id];
  fetch.root = root;
  fetch.kind = kind;
  fetch.url = url.spec();
  fetch.target.Reset(frame_->isolate(), target);
  network::mojom::URLLoaderFactory* factory =
      frame_->subresource_loader_factories();
  if (!factory) {
    frame_->AddConsoleMessage(
        ConsoleMessageLevel::kError,
        "Failed to load resource: " + url.spec() + " (no loader serves it)", 0,
        url.spec());
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&PageSubresources::OnLoaded,
                                  weak_factory_.GetWeakPtr(), id, nullptr));
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = url;
  frame_->SetRequestReferrer(request.get(), options.referrer_policy);
  request->request_initiator =
      url::Origin::Create(frame_->GetDocumentUrl()).Serialize();
  if (kind == Kind::kStylesheet) {
    fetch.integrity = options.integrity;
    if (options.cross_origin) {
      request->mode = *RequestModeFromString("cors");
      request->credentials_mode = *CredentialsModeFromString(
          *options.cross_origin == "use-credentials" ? "include"
                                                     : "same-origin");
    } else if (!fetch.integrity.empty() &&
               url::Origin::Create(url).Serialize() !=
                   request->request_initiator) {
      // Another origin's sheet read in no-cors mode has no body to check.
      fetch.integrity = kNoDigestMatches;
    }
  }
  request->headers.SetHeader("Accept", kind == Kind::kImage
                                           ? "image/*,*/*;q=0.8"
                                           : "text/css,*/*;q=0.1");
  // The engine's destination numbers of an image and a style sheet.
  request->destination = kind == Kind::kImage ? 8 : 16;
  fetch.loader = network::SimpleURLLoader::Create(std::move(request), 0);
  fetch.loader->DownloadToString(
      factory, base::BindOnce(&PageSubresources::OnLoaded,
                              weak_factory_.GetWeakPtr(), id));
}

void PageSubresources::OnLoaded(int id, std::unique_ptr<std::string> body) {
  auto found = fetches_.find(id);
  if (found == fetches_.end()) {
    return;
  }
  Fetch fetch = std::move(found->second);
  fetches_.erase(found);
  if (fetch.loader && fetch.loader->ResponseInfo()) {
    ReportResourceTiming(frame_,
                         fetch.kind == Kind::kImage    ? "img"
                         : fetch.kind == Kind::kImport ? "css"
                                                       : "link",
                         *fetch.loader);
  }
  bool ok = body != nullptr;
  GURL url;
  if (fetch.loader) {
    const network::mojom::URLResponseHead* head = fetch.loader->ResponseInfo();
    // A head without a status line (a file's, say) answers like a 200.
    const int code = head && head->headers && head->headers->response_code() > 0
                         ? head->headers->response_code()
                         : 200;
    url = fetch.loader->GetFinalURL();
    if (ok && (fetch.loader->NetError() != 0 || code < 200 || code > 299)) {
      ok = false;
      frame_->AddConsoleMessage(
          ConsoleMessageLevel::kError,
          "Failed to load resource: " + url.spec() +
              (fetch.loader->NetError() != 0
                   ? " (error " + std::to_string(fetch.loader->NetError()) + ")"
                   : " (status " + std::to_string(code) + ")"),
          0, url.spec());
    }
  }
  PageDocument* document = frame_->document();
  if (!ok) {
    if (fetch.kind != Kind::kImport) {
      roots_[fetch.root].failed = true;
    }
  } else if (fetch.kind == Kind::kImage) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(body->data());
    SkBitmap image = gfx::DecodeImage({bytes, body->size()});
    if (!image.getPixels()) {
      image = RasterizeSvgImage({bytes, body->size()});
    }
    // Bytes no decoder reads are a broken image: its element hears
    // "error", as for a failed load.
    if (!image.getPixels()) {
      roots_[fetch.root].failed = true;
    }
    if (image.getPixels()) {
      images_[fetch.url] = image;
      NoteDocumentChanged(document);
      // A canvas may read back only the pixels its page's origin may read.
      const network::mojom::URLResponseHead* head =
          fetch.loader ? fetch.loader->ResponseInfo() : nullptr;
      std::string allowed;
      std::string credentials;
      if (head && head->headers) {
        head->headers->GetNormalizedHeader("Access-Control-Allow-Origin",
                                           &allowed);
        head->headers->GetNormalizedHeader("Access-Control-Allow-Credentials",
                                           &credentials);
      }
      // The load went with the page's cookies: the response must allow
      // sharing it with them.
      if (credentials != "true") {
        allowed.clear();
      }
      if (IsImageOriginClean(url, allowed)) {
        clean_images_.insert(fetch.url);
      } else {
        clean_images_.erase(fetch.url);
      }
    }
    WebCache::Record(WebCache::Kind::kImage, url.spec(), body->size(),
                     image.getPixels() ? image.computeByteSize() : 0);
  } else if (!MatchesIntegrity(fetch.integrity, *body)) {
    roots_[fetch.root].failed = true;
    frame_->AddConsoleMessage(ConsoleMessageLevel::kError,
                              IntegrityErrorMessage(url.spec(), *body), 0,
                              url.spec());
  } else if (document) {
    WebCache::Record(WebCache::Kind::kStyleSheet, url.spec(), body->size(), 0);
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {fetch.target.Get(isolate),
                                   gin::StringToV8(isolate, *body),
                                   gin::StringToV8(isolate, url.spec())};
    v8::Local<v8::Value> imports;
    if (document->realm()->Call("setStyleSheet", 3, argv).ToLocal(&imports)) {
      // The sheet's imports resolve against the sheet's own URL.
      StartList(imports, url, fetch.root);
    }
  }
  Finish(fetch.root);
}

const SkBitmap* PageSubresources::ImageFor(const std::string& src) const {
  PageDocument* document = frame_->document();
  if (!document) {
    return nullptr;
  }
  if (src.starts_with(kLayoutCanvasSourcePrefix)) {
    return CanvasBitmapForLayout(document, src);
  }
  auto found = images_.find(ResolvePageUrl(document->base_url(), src).spec());
  return found == images_.end() ? nullptr : &found->second;
}

bool PageSubresources::ImageIsOriginClean(const std::string& src) const {
  PageDocument* document = frame_->document();
  return document && clean_images_.count(
                         ResolvePageUrl(document->base_url(), src).spec()) != 0;
}

bool PageSubresources::IsImageOriginClean(const GURL& url,
                                          const std::string& allowed) const {
  if (url.SchemeIs("data")) {
    return true;
  }
  const std::string page = frame_->SecurityOriginText();
  if (page == "null") {
    return false;
  }
  // The response names this page's origin: the server lets it read.
  const std::string image = url::Origin::Create(url).Serialize();
  return image == page || (!allowed.empty() && allowed == page);
}

void PageSubresources::Finish(int root) {
  auto found = roots_.find(root);
  if (found == roots_.end() || --found->second.pending > 0) {
    return;
  }
  Root done = std::move(found->second);
  roots_.erase(found);
  base::WeakPtr<PageSubresources> self = weak_factory_.GetWeakPtr();
  PageDocument* document = frame_->document();
  if (done.fires && !done.element.IsEmpty() && document) {
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {
        done.element.Get(isolate),
        gin::StringToV8(isolate, done.failed ? "error" : "load")};
    document->realm()->Call("fireResourceEvent", 2, argv).IsEmpty();
  }
  // A listener may have replaced the document (and this).
  if (self && frame_->document() == document && document) {
    document->ResumeLoadEvent();
  }
}

}  // namespace blink
