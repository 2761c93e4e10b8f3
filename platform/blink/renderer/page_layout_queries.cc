#include "platform/blink/renderer/page_layout_queries.h"

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-typed-array.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_util.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_layout.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/realm_host_function.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {

namespace {

constexpr int kNumbersPerBox = 9;

// A document's layout queries: the frame, and the layout of the last
// query, kept for the next to restyle what changed (see PageLayout::Lay).
// Freed with its host function.
struct LayoutHost {
  WebLocalFrame* frame = nullptr;
  std::unique_ptr<PageLayout> layout;
  v8::Global<v8::Function> function;
};

// (markup) -> Int32Array: the view's and the document's sizes, then per
// element index its border box and border widths, a width of -1 for an
// element without a box, and 1 for a box placed on the viewport (a fixed
// one's, which no document scroll moves); nine numbers each.
void LayOut(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* host =
      static_cast<LayoutHost*>(info.Data().As<v8::External>()->Value());
  WebLocalFrame* frame = host->frame;
  std::string markup;
  if (info.Length() < 1 || !gin::ConvertFromV8(isolate, info[0], &markup) ||
      !frame->document()) {
    info.GetReturnValue().SetNull();
    return;
  }
  if (!host->layout) {
    host->layout = std::make_unique<PageLayout>();
    host->layout->set_image_source(base::BindRepeating(
        [](WebLocalFrame* frame, const std::string& url) -> const SkBitmap* {
          PageSubresources* loads = frame->subresources();
          return loads ? loads->ImageFor(url) : nullptr;
        },
        base::Unretained(frame)));
  }
  PageLayout& layout = *host->layout;
  layout.Lay(markup, frame->media_width(), frame->media_height());
  if (PageSubresources* loads = frame->subresources()) {
    loads->WantImages(layout.BackgroundImages());
  }
  const std::vector<PageLayout::Box> boxes = layout.Boxes();
  std::vector<int32_t> numbers((boxes.size() + 1) * kNumbersPerBox, 0);
  numbers[0] = frame->media_width();
  numbers[1] = frame->media_height();
  numbers[2] = layout.document_width();
  numbers[3] = layout.document_height();
  for (size_t i = 0; i < boxes.size(); ++i) {
    int32_t* at = numbers.data() + (i + 1) * kNumbersPerBox;
    const PageLayout::Box& box = boxes[i];
    if (!box.present) {
      at[2] = -1;
      continue;
    }
    at[0] = box.border_box.x();
    at[1] = box.border_box.y();
    at[2] = box.border_box.width();
    at[3] = box.border_box.height();
    at[4] = box.border_left;
    at[5] = box.border_top;
    at[6] = box.border_right;
    at[7] = box.border_bottom;
    at[8] = box.in_view ? 1 : 0;
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, numbers.size() * sizeof(int32_t));
  if (!numbers.empty()) {
    std::memcpy(buffer->Data(), numbers.data(),
                numbers.size() * sizeof(int32_t));
  }
  info.GetReturnValue().Set(v8::Int32Array::New(buffer, 0, numbers.size()));
}

// A document's text queries: the frame, and the last layout a query made,
// kept for the next query of the same markup at the same size (a page
// measures many ranges between changes). Freed with its host function.
struct TextHost {
  WebLocalFrame* frame = nullptr;
  std::string markup;
  int width = 0;
  int height = 0;
  std::unique_ptr<PageLayout> layout;
  v8::Global<v8::Function> function;
};

// Returns the kept layout while both markup and viewport size match, else builds a new one. The
// host keeps ownership: the pointer is good only until a later call replaces the layout, so
// callers should not store it.
PageLayout* TextLayoutFor(TextHost* host, const std::string& markup) {
  WebLocalFrame* frame = host->frame;
  if (!host->layout || host->markup != markup ||
      host->width != frame->media_width() ||
      host->height != frame->media_height()) {
    host->layout = std::make_unique<PageLayout>();
    host->layout->set_image_source(base::BindRepeating(
        [](WebLocalFrame* frame, const std::string& url) -> const SkBitmap* {
          PageSubresources* loads = frame->subresources();
          return loads ? loads->ImageFor(url) : nullptr;
        },
        base::Unretained(frame)));
    host->layout->Lay(markup, frame->media_width(), frame->media_height());
    // These three are the key of the layout just made and must be updated with it, or a later
    // query would be answered from the wrong layout.
    host->markup = markup;
    host->width = frame->media_width();
    host->height = frame->media_height();
  }
  return host->layout.get();
}

// (markup, index) -> the element's own text as laid out: per piece
// [x, y, width, height, text, edges] (see PageLayout::TextPiecesOf).
void TextOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* host = static_cast<TextHost*>(info.Data().As<v8::External>()->Value());
  WebLocalFrame* frame = host->frame;
  std::string markup;
  int index = -1;
  if (info.Length() < 2 || !gin::ConvertFromV8(isolate, info[0], &markup) ||
      !gin::ConvertFromV8(isolate, info[1], &index) || !frame->document()) {
    info.GetReturnValue().SetNull();
    return;
  }
  const std::vector<PageLayout::TextPiece> pieces =
      TextLayoutFor(host, markup)->TextPiecesOf(index);
  v8::Local<v8::Array> out = v8::Array::New(isolate, pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const PageLayout::TextPiece& piece = pieces[i];
    v8::Local<v8::Array> edges = v8::Array::New(isolate, piece.edges.size());
    for (size_t e = 0; e < piece.edges.size(); ++e) {
      edges->Set(context, e, v8::Integer::New(isolate, piece.edges[e]))
          .FromMaybe(false);
    }
    // Script reads the parts by position, so their order is fixed. The edges count UTF-16 units
    // although the text is held as UTF-8: "é" is two bytes but has two edges, its start and its
    // end.
    v8::Local<v8::Value> parts[] = {
        v8::Integer::New(isolate, piece.box.x()),
        v8::Integer::New(isolate, piece.box.y()),
        v8::Integer::New(isolate, piece.box.width()),
        v8::Integer::New(isolate, piece.box.height()),
        gin::StringToV8(isolate, piece.text),
        edges,
    };
    out->Set(context, i, v8::Array::New(isolate, parts, std::size(parts)))
        .FromMaybe(false);
  }
  info.GetReturnValue().Set(out);
}

}  // namespace

void ReportAppRegions(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  std::string markup;
  {
    v8::Isolate* isolate = document->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    // An exception from the library stays in this block and ends the report. Only the markup
    // string leaves it, so the V8 handles are released before the layout starts.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> value;
    if (!document->realm()->Call("layoutMarkup", 1, argv).ToLocal(&value) ||
        !gin::ConvertFromV8(isolate, value, &markup)) {
      return;
    }
  }
  // Most pages style no drag region: their markup never names the
  // property, and laying out the whole page would find none.
  if (base::ToLowerASCII(markup).find("app-region") == std::string::npos) {
    return;
  }
  PageLayout layout;
  layout.Lay(markup, frame->media_width(), frame->media_height());
  std::vector<DraggableRegion> regions;
  for (const auto& [index, draggable] : layout.AppRegions()) {
    // A styled element may have no box, for instance under `display: none`; it is left out.
    if (std::optional<gfx::Rect> box = layout.BoxOf(index)) {
      regions.push_back({draggable, *box});
    }
  }
  if (!regions.empty()) {
    frame->DraggableRegionsChanged(regions);
  }
}

void WatchPageLayout(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The frame owns the document and its realm, so it outlives every call.
  auto layout = std::make_unique<LayoutHost>();
  layout->frame = frame;
  GiveRealmHostFunction(document, &LayOut, std::move(layout), "watchLayout");
  auto text = std::make_unique<TextHost>();
  text->frame = frame;
  GiveRealmHostFunction(document, &TextOf, std::move(text), "watchTextLayout");
}

}  // namespace blink
