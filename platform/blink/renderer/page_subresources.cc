/*
 * Loads the style sheets and images of one document and turns the results into applied sheets,
 * decoded bitmaps, element events and the release of the load event. Lists from the realm's
 * library pass through StartList, Load and StartFetch; a fetch comes back to OnLoaded, which sends
 * a sheet's imports round again and ends in Finish, for images by way of OnImageLoaded. A root
 * counts the loads one element still waits for, while image_loads_ keeps one entry per image URL,
 * shared by elements and backgrounds. Roots, and backgrounds asked for before the load event, each
 * delay that event and give it back when they end. Events run page script that may delete this
 * object, so Finish and OnImageLoaded test a weak pointer afterwards.
 */
#include "platform/blink/renderer/page_subresources.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <string_view>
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
#include "platform/blink/renderer/inserted_sheets.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_document_changes.h"
#include "platform/blink/renderer/page_gradients.h"
#include "platform/blink/renderer/page_layout.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_svg_paint.h"
#include "platform/blink/renderer/subresource_integrity.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"
#include "platform/ui/gfx/codec/image_decoder.h"
#include "platform/ui/gfx/codec/image_frames.h"

namespace blink {
namespace {

// A non-object or a throwing getter reads as undefined, so callers need only test the type of what
// they get.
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

// Nothing is converted: a number, null or a missing property gives "", the same as an empty
// string.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  if (value->IsString()) {
    gin::ConvertFromV8(isolate, value, &text);
  }
  return text;
}

// Whether `markup` holds a url() other than a gradient's.
bool NamesImages(std::string_view markup) {
  for (size_t at = markup.find("url("); at != std::string_view::npos;
       at = markup.find("url(", at + 4)) {
    std::string_view rest = markup.substr(at + 4);
    // Quotes and spaces go first, so that a quoted gradient is recognised too: url( "a.png") is
    // compared from a.png on.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '"' ||
                             rest.front() == '\'')) {
      rest.remove_prefix(1);
    }
    // A gradient does not end the search, as a later url() may still name an image.
    if (!rest.starts_with(kGradientScheme)) {
      return true;
    }
  }
  return false;
}

}  // namespace

PageSubresources::PageSubresources(WebLocalFrame* frame) : frame_(frame) {
  animations_.SetHidden(frame->page_state().hidden);
  animations_.SetPolicy(frame->page_state().image_animation);
}

PageSubresources::~PageSubresources() {
  // Empty when Start never ran, or returned before it made the cell.
  if (!cell_.IsEmpty()) {
    v8::HandleScope handle_scope(frame_->isolate());
    // OnResourcesAdded reads this slot and returns on null, so a late call from the realm does not
    // reach the deleted object.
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
  // Keeps what the library throws from reaching the caller; a failed call then merely starts
  // nothing.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> list;
  if (document->realm()->Call("styleResources", 1, argv).ToLocal(&list)) {
    StartList(list, document->base_url(), -1);
  }
  // The cell is a plain object with one internal field, which carries the C++ pointer to the
  // callback as the function's data.
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> sink;
  // Failing here leaves the loads started above running, but without the watch for later additions
  // or the look before the load event.
  if (!cell_template->NewInstance(context).ToLocal(&cell) ||
      !v8::Function::New(context, &PageSubresources::OnResourcesAdded, cell)
           .ToLocal(&sink)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  // Bound weakly, as the document may run this after the object is gone.
  document->set_before_load(base::BindRepeating(
      &PageSubresources::LookBeforeLoad, weak_factory_.GetWeakPtr()));
  v8::Local<v8::Value> watch_argv[] = {document->document(), sink};
  document->realm()->Call("watchResources", 2, watch_argv).IsEmpty();
}

// static
void PageSubresources::OnResourcesAdded(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<PageSubresources*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The pointer is null once the destructor ran; the document is needed for the base URL.
  if (!self || info.Length() < 1 || !self->frame_->document()) {
    return;
  }
  self->StartList(info[0], self->frame_->document()->base_url(), -1);
}

// Needs a current document and an open handle scope. Called with -1 for what the document itself
// names, and with a sheet's root for that sheet's imports, so that a link's event waits for the
// whole tree of them.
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
    // Skipped before a root is made, so a malformed item never holds the load event back.
    if (!target->IsObject()) {
      continue;
    }
    // Whatever is neither a stylesheet nor an import loads as an image.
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
      // Once for each root made, not for each load; Finish gives it back when the root's last load
      // ends.
      frame_->document()->DelayLoadEvent();
    }
    const GURL url = ResolvePageUrl(base, href);
    // A URL that does not resolve is counted and finished like a load, but in a later task: the
    // element hears "error" after the current script, not during it. A bad import does not fail
    // its root.
    if (!url.is_valid()) {
      roots_[owner].failed = kind != Kind::kImport;
      ++roots_[owner].pending;
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&PageSubresources::Finish,
                                    weak_factory_.GetWeakPtr(), owner));
      continue;
    }
    // Refused before it is counted, so nothing waits for it. If a.css and b.css import each other,
    // a link to a.css loads b, then a once more as an import, and that copy's import of b is
    // dropped here. A new root's set is empty, so its first import always gets through.
    if (kind == Kind::kImport &&
        !roots_[owner].imported.insert(url.spec()).second) {
      continue;
    }
    LoadOptions options;
    options.integrity = TextOf(isolate, Property(context, item, "integrity"));
    options.referrer_policy =
        TextOf(isolate, Property(context, item, "referrerPolicy"));
    v8::Local<v8::Value> cross_origin = Property(context, item, "crossOrigin");
    // An empty string still sets the option, which StartFetch tells apart from no attribute at
    // all.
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
  // Each path from here must lead to exactly one Finish for this count: through OnLoaded for
  // sheets, OnImageLoaded for images, or the task posted below for an image already decoded.
  ++roots_[root].pending;
  if (kind == Kind::kImage) {
    // An image of the document loads once: another element (or box) of
    // the same URL waits for that load, or takes what it gave.
    auto known = image_loads_.find(url.spec());
    // The running load may be one a background started; OnImageLoaded finishes every root on the
    // list, whoever asked first.
    if (known != image_loads_.end() &&
        known->second.state == ImageLoad::State::kLoading) {
      known->second.roots.push_back(root);
      return;
    }
    if (known != image_loads_.end() &&
        known->second.state == ImageLoad::State::kDecoded) {
      // Posted because Finish may erase the root and run listeners, while StartList is still
      // walking its list.
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&PageSubresources::Finish,
                                    weak_factory_.GetWeakPtr(), root));
      return;
    }
    // A failed one is tried again for an element.
    ImageLoad& load = image_loads_[url.spec()];
    // Back to loading before the fetch starts, so that further elements of this URL join it
    // instead of fetching again.
    load.state = ImageLoad::State::kLoading;
    load.roots.push_back(root);
  }
  StartFetch(root, kind, target, url, options);
}

// Background images come with root 0 and no target. Ids count from 1, so 0 never matches an entry
// of roots_.
void PageSubresources::StartFetch(int root,
                                  Kind kind,
                                  v8::Local<v8::Object> target,
                                  const GURL& url,
                                  const LoadOptions& options) {
  const int id = next_id_++;
  // References into a std::map stay valid while other entries come and go, so this one can be
  // filled in down to the end of the method.
  Fetch& fetch = fetches_[id];
  fetch.root = root;
  fetch.kind = kind;
  fetch.url = url.spec();
  if (!target.IsEmpty()) {
    fetch.target.Reset(frame_->isolate(), target);
  }
  if (url.SchemeIs("blob") &&
      (kind == Kind::kImage || kind == Kind::kBackgroundImage)) {
    // An object URL stands for bytes the document's own origin made;
    // any other reads as a failed load.
    std::optional<std::string> bytes = PageData::ReadObjectUrl(frame_, url);
    // Answered in a task of its own, so that OnLoaded does not run inside the caller. A null body
    // means failure there.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(&PageSubresources::OnLoaded, weak_factory_.GetWeakPtr(),
                       id,
                       bytes ? std::make_unique<std::string>(std::move(*bytes))
                             : nullptr));
    return;
  }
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
    // Any value but "use-credentials", the empty one included, sends credentials to the same
    // origin only.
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
  const bool image = kind == Kind::kImage || kind == Kind::kBackgroundImage;
  request->headers.SetHeader(
      "Accept", image ? "image/*,*/*;q=0.8" : "text/css,*/*;q=0.1");
  // The engine's destination numbers of an image and a style sheet.
  request->destination = image ? 8 : 16;
  // The entry in fetches_ owns the loader, so deleting this object drops the request with it.
  fetch.loader = network::SimpleURLLoader::Create(std::move(request), 0);
  fetch.loader->DownloadToString(
      factory, base::BindOnce(&PageSubresources::OnLoaded,
                              weak_factory_.GetWeakPtr(), id));
}

// Ends one fetch; a null `body` is a failed one. The entry leaves the map first, since the work
// below can start new fetches, and the local copy keeps the loader and its response head alive
// until the return.
void PageSubresources::OnLoaded(int id, std::unique_ptr<std::string> body) {
  auto found = fetches_.find(id);
  if (found == fetches_.end()) {
    return;
  }
  Fetch fetch = std::move(found->second);
  fetches_.erase(found);
  // Object URLs, and loads no factory served, have no loader and so no timing to report.
  if (fetch.loader && fetch.loader->ResponseInfo()) {
    ReportResourceTiming(
        frame_,
        fetch.kind == Kind::kImage ? "img"
        : fetch.kind == Kind::kImport || fetch.kind == Kind::kBackgroundImage
            ? "css"
            : "link",
        *fetch.loader);
  }
  bool ok = body != nullptr;
  // Two URLs matter from here on: fetch.url, as asked for, is the key of the image maps, while
  // `url` becomes the final one after redirects and serves for messages, origin checks and the
  // base of imports.
  GURL url(fetch.url);
  if (fetch.loader) {
    const network::mojom::URLResponseHead* head = fetch.loader->ResponseInfo();
    // A head without a status line (a file's, say) answers like a 200.
    const int code = head && head->headers && head->headers->response_code() > 0
                         ? head->headers->response_code()
                         : 200;
    url = fetch.loader->GetFinalURL();
    // An error page has a body too: a 404 with some HTML arrives as text and is turned into a
    // failure here.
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
  if (fetch.kind == Kind::kImage || fetch.kind == Kind::kBackgroundImage) {
    SkBitmap image;
    if (ok) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(body->data());
      gfx::ImageFrames frames = gfx::DecodeImageFrames({bytes, body->size()});
      // The first frame is the still picture. It is taken before the frames move into animations_.
      if (!frames.frames.empty()) {
        image = frames.frames.front().bitmap;
      }
      animations_.Add(fetch.url, std::move(frames));
      // No pixels from the raster decoder: the same bytes are tried as an SVG image.
      if (!image.getPixels()) {
        image = RasterizeSvgImage({bytes, body->size()});
      }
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
      // Judged by the final URL, so an image of the page's own origin that was redirected
      // elsewhere counts as the other origin's, but noted under the URL asked for, which
      // ImageIsOriginClean looks up.
      if (IsImageOriginClean(url, allowed)) {
        clean_images_.insert(fetch.url);
      } else {
        clean_images_.erase(fetch.url);
      }
    }
    if (ok) {
      WebCache::Record(WebCache::Kind::kImage, url.spec(), body->size(),
                       image.getPixels() ? image.computeByteSize() : 0);
    }
    // Bytes no decoder reads are a broken image: its elements hear
    // "error", as for a failed load.
    OnImageLoaded(fetch.url, image.getPixels() != nullptr);
    // No Finish here: the root that started this load is on the image's own list, which
    // OnImageLoaded has just worked through.
    return;
  }
  if (!ok) {
    // A failed import does not fail its link, which still fires "load" if its own sheet arrived.
    if (fetch.kind != Kind::kImport) {
      roots_[fetch.root].failed = true;
    }
  } else if (!MatchesIntegrity(fetch.integrity, *body)) {
    // The sheet is not applied, its imports are not loaded, and the link fires "error".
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
  // Last, after the imports were counted on the same root. A sheet with two imports takes pending
  // from 1 to 3, and this brings it to 2; before them it would reach 0 and fire the event too
  // early.
  Finish(fetch.root);
}

// Ends the one load of an image URL for everyone waiting on it. State, roots and hold are settled
// before any script runs, so a listener that adds the same image meets a finished entry.
void PageSubresources::OnImageLoaded(const std::string& url, bool decoded) {
  auto found = image_loads_.find(url);
  if (found == image_loads_.end()) {
    return;
  }
  ImageLoad& load = found->second;
  load.state = decoded ? ImageLoad::State::kDecoded : ImageLoad::State::kFailed;
  // Taken out of the entry because listeners can ask for images, or delete this object, during the
  // loop below.
  const std::vector<int> roots = std::move(load.roots);
  load.roots.clear();
  const bool held = std::exchange(load.holds_load, false);
  base::WeakPtr<PageSubresources> self = weak_factory_.GetWeakPtr();
  PageDocument* document = frame_->document();
  if (decoded && document) {
    // Layouts read it from now on: the next frame shows it, and layout
    // queries lay out again, as after a change of the document.
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {document->document()};
    document->realm()->Call("imageArrived", 1, argv).IsEmpty();
  }
  for (int root : roots) {
    // The previous Finish may have run a listener that deleted this; only locals may be touched
    // until this test.
    if (!self) {
      return;
    }
    // Looked up rather than indexed, which would create a root that nothing asked for.
    auto waiting = roots_.find(root);
    if (!decoded && waiting != roots_.end()) {
      waiting->second.failed = true;
    }
    Finish(root);
  }
  // A listener may have replaced the document (and this).
  if (self && held && document && frame_->document() == document) {
    // Only WantImages sets the hold. Images started for elements hold the event through their
    // roots instead.
    document->ResumeLoadEvent();
  }
}

void PageSubresources::WantImages(const std::vector<std::string>& srcs) {
  PageDocument* document = frame_->document();
  if (!document) {
    return;
  }
  // One task serves all calls made before it runs: only the call that finds the list empty posts
  // it.
  const bool was_idle = wanted_.empty();
  for (const std::string& src : srcs) {
    // A canvas has its bitmap in the document already, so there is nothing to fetch.
    if (src.starts_with(kLayoutCanvasSourcePrefix)) {
      continue;
    }
    const GURL url = ResolvePageUrl(document->base_url(), src);
    // The insertion is also the test for a repeat: a URL already loading, decoded or failed, for
    // an element or a background, is passed over. A new entry starts as loading, so an element
    // asking for it before the task runs joins it.
    if (!url.is_valid() || !image_loads_.try_emplace(url.spec()).second) {
      continue;
    }
    // Once the load event fired there is nothing to hold back, and the image just loads.
    if (!document->load_fired()) {
      image_loads_[url.spec()].holds_load = true;
      document->DelayLoadEvent();
    }
    wanted_.push_back(url);
  }
  // Started apart from whatever laid the document out (a paint, a query).
  if (was_idle && !wanted_.empty()) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&PageSubresources::StartWantedImages,
                                  weak_factory_.GetWeakPtr()));
  }
}

void PageSubresources::StartWantedImages() {
  if (!frame_->document()) {
    return;
  }
  // Emptied before the fetches start, so that the next WantImages finds the list idle and posts a
  // new task.
  const std::vector<GURL> wanted = std::move(wanted_);
  wanted_.clear();
  for (const GURL& url : wanted) {
    // Straight to StartFetch: Load would find the entry already loading, join it and never fetch.
    StartFetch(0, Kind::kBackgroundImage, v8::Local<v8::Object>(), url);
  }
}

void PageSubresources::LookBeforeLoad() {
  PageDocument* document = frame_->document();
  // Once: boxes styled later (while these load) are found by the paint.
  if (!document || looked_before_load_) {
    return;
  }
  // Set before the work, so the early returns below use up the one look as well.
  looked_before_load_ = true;
  const InsertedSheets* sheets = frame_->inserted_sheets();
  std::string user;
  std::string author;
  if (sheets && !sheets->empty()) {
    user = sheets->Markup(StyleSheetOrigin::kUser);
    author = sheets->Markup(StyleSheetOrigin::kAuthor);
  }
  std::string markup;
  {
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> value;
    // Most documents name no image in their styles: serialising and
    // styling them would find none.
    if (!NamesImages(user) && !NamesImages(author) &&
        (!document->realm()
              ->Call("documentNamesUrls", 1, argv)
              .ToLocal(&value) ||
         !value->IsTrue())) {
      return;
    }
    if (!document->realm()->Call("backgroundMarkup", 1, argv).ToLocal(&value) ||
        !gin::ConvertFromV8(isolate, value, &markup)) {
      return;
    }
  }
  // User sheets go before the document's own styles and author sheets after them, the order
  // PaintPageSurface uses, so both see the same cascade.
  markup = user + markup + author;
  // Asked again of the full text, so that styling is spared when it holds only gradients.
  if (!NamesImages(markup)) {
    return;
  }
  PageLayout layout;
  layout.Style(markup, frame_->media_width(), frame_->media_height());
  // When the load event has not fired yet, WantImages makes these images hold it back.
  WantImages(layout.BackgroundImages());
}

// The pointer is into storage this object or the canvas keeps, not a copy for the caller to own.
const SkBitmap* PageSubresources::ImageFor(const std::string& src) const {
  PageDocument* document = frame_->document();
  if (!document) {
    return nullptr;
  }
  if (src.starts_with(kLayoutCanvasSourcePrefix)) {
    return CanvasBitmapForLayout(document, src);
  }
  const std::string url = ResolvePageUrl(document->base_url(), src).spec();
  // An animated image's current frame goes before the still first frame in images_. Both are keyed
  // by the resolved URL as asked for, not by where it was redirected.
  if (const SkBitmap* frame = animations_.Current(url)) {
    return frame;
  }
  auto found = images_.find(url);
  return found == images_.end() ? nullptr : &found->second;
}

// False also for an image that has not arrived or did not decode, as only decoded ones enter the
// set.
bool PageSubresources::ImageIsOriginClean(const std::string& src) const {
  PageDocument* document = frame_->document();
  return document && clean_images_.count(
                         ResolvePageUrl(document->base_url(), src).spec()) != 0;
}

bool PageSubresources::IsImageOriginClean(const GURL& url,
                                          const std::string& allowed) const {
  // An object URL's bytes are always the page origin's own.
  if (url.SchemeIs("data") || url.SchemeIs("blob")) {
    return true;
  }
  const std::string page = frame_->SecurityOriginText();
  // Opaque origins all serialise to "null", so without this test two unrelated ones would compare
  // as equal.
  if (page == "null") {
    return false;
  }
  // The response names this page's origin: the server lets it read.
  const std::string image = url::Origin::Create(url).Serialize();
  // Only the exact origin counts: an allowed value of "*" equals no page's origin and does not
  // help.
  return image == page || (!allowed.empty() && allowed == page);
}

// Ends one load of a root; the last one fires the element's event and gives back the delay of the
// load event. An unknown root is ignored.
void PageSubresources::Finish(int root) {
  auto found = roots_.find(root);
  if (found == roots_.end() || --found->second.pending > 0) {
    return;
  }
  // Out of the map before the event fires, so that listeners which start loads or delete this
  // object cannot disturb it.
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
    // After the element's own event, so an image hears "load" before the document's load event can
    // fire.
    document->ResumeLoadEvent();
  }
}

}  // namespace blink
