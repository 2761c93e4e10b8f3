/*
 * Reads PDF documents with poppler, draws their pages with cairo and offers both to the viewer
 * page as a global object. InstallPdfViewerDocument makes that object and one Reader that its five
 * functions share. `open` replaces the Reader's document, and the other functions answer null or
 * empty values until an `open` has succeeded. Page indexes start at 0, and sizes and boxes are in
 * the page's own units, with boxes measured from the top left. PageSize vets the page index and
 * size first for Render, Links, Find and Text.
 */
#include "src/extensions/pdf_viewer_document.h"

#include <cairo.h>
#include <gio/gio.h>
#include <poppler.h>
#include <string.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/base/base64.h"

namespace vireo {

struct PdfViewerDocument::Handle {
  ~Handle() {
    if (document) {
      g_object_unref(document);
    }
  }
  PopplerDocument* document = nullptr;
};

PdfViewerDocument::PdfViewerDocument(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle)) {}

// Defaulted here, where Handle is a complete type, because the unique_ptr has to see its
// destructor.
PdfViewerDocument::~PdfViewerDocument() = default;

std::unique_ptr<PdfViewerDocument> PdfViewerDocument::Open(
    std::string bytes,
    const std::string& password,
    OpenError* error) {
  *error = OpenError::kBroken;
  if (bytes.empty()) {
    return nullptr;
  }
  // The document reads its bytes for as long as it lives: they go with it.
  auto* held = new std::string(std::move(bytes));
  // GBytes does not copy: it points into `held` and deletes the string when its last reference
  // goes. `held` must stay unchanged until then.
  GBytes* data = g_bytes_new_with_free_func(
      held->data(), held->size(),
      [](gpointer text) { delete static_cast<std::string*>(text); }, held);
  const goffset length = static_cast<goffset>(held->size());
  // Through a stream: poppler's byte and data readers crash when a
  // password is given that does not unlock the document.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  // The stream has its own reference to the bytes, and the document takes one to the stream below,
  // so both local references can be dropped without freeing what the document reads.
  g_bytes_unref(data);
  GError* failure = nullptr;
  PopplerDocument* document = poppler_document_new_from_stream(
      stream, length, password.empty() ? nullptr : password.c_str(), nullptr,
      &failure);
  g_object_unref(stream);
  if (!document) {
    // Error codes are numbered per domain, so the domain is compared first; a GIO error could
    // carry the same number. A missing and a wrong password both end here.
    if (failure && failure->domain == POPPLER_ERROR &&
        failure->code == POPPLER_ERROR_ENCRYPTED) {
      *error = OpenError::kPasswordProtected;
    }
    if (failure) {
      g_error_free(failure);
    }
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  handle->document = document;
  *error = OpenError::kNone;
  return std::unique_ptr<PdfViewerDocument>(
      new PdfViewerDocument(std::move(handle)));
}

int PdfViewerDocument::page_count() const {
  return std::max(0, poppler_document_get_n_pages(handle_->document));
}

bool PdfViewerDocument::PageSize(int index,
                                 double* width,
                                 double* height) const {
  if (index < 0 || index >= page_count()) {
    return false;
  }
  PopplerPage* page = poppler_document_get_page(handle_->document, index);
  if (!page) {
    return false;
  }
  poppler_page_get_size(page, width, height);
  g_object_unref(page);
  // Render divides by both sides, so zero, negative, infinite and NaN sizes have to stop here.
  return std::isfinite(*width) && std::isfinite(*height) && *width > 0 &&
         *height > 0;
}

// Draws the page on white at the largest scale that fits `width` and both caps, keeping its
// proportions. A 612 by 792 page at width 1224 gets scale 2 and a picture of 1224 by 1584, if no
// cap is lower. The picture may thus come out narrower than asked.
bool PdfViewerDocument::Render(int index, int width, Picture* picture) const {
  double page_width = 0;
  double page_height = 0;
  if (width <= 0 || !PageSize(index, &page_width, &page_height)) {
    return false;
  }
  // The page's own size says nothing trustworthy: the scale keeps the
  // picture within the caps whatever it declares.
  double scale = std::min(width, kMaxViewerPageSide) / page_width;
  scale = std::min(scale, kMaxViewerPageSide / page_height);
  // The area grows with the square of the scale, hence the root: were the cap 1,000,000 pixels, a
  // 2000 by 2000 page would get sqrt(0.25) = 0.5 and become 1000 by 1000.
  scale = std::min(
      scale, std::sqrt(kMaxViewerPagePixels / (page_width * page_height)));
  // A very flat page can round to 0 pixels on one side: 1000 by 1 at scale 0.1 has a height of
  // 0.1. The lower bound of 1 keeps a drawable surface.
  const int pixels_wide = std::clamp(
      static_cast<int>(std::lround(page_width * scale)), 1, kMaxViewerPageSide);
  const int pixels_high =
      std::clamp(static_cast<int>(std::lround(page_height * scale)), 1,
                 kMaxViewerPageSide);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels_wide, pixels_high);
  // Cairo returns a surface object even when it fails, so the status has to be asked and not the
  // pointer.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  PopplerPage* page = poppler_document_get_page(handle_->document, index);
  cairo_t* cr = cairo_create(surface);
  // The new surface is transparent and a PDF page need not paint its background, so the white
  // comes first. The scale is set before the page is drawn because poppler draws in page units.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  if (page) {
    poppler_page_render(page, cr);
    g_object_unref(page);
  }
  cairo_destroy(cr);
  // Flushing finishes pending drawing, so it has to come before the pixels are read directly.
  cairo_surface_flush(surface);

  // Cairo's pixels are premultiplied native-endian ARGB; the page wants
  // straight RGBA.
  picture->width = pixels_wide;
  picture->height = pixels_high;
  picture->rgba.resize(static_cast<size_t>(pixels_wide) * pixels_high * 4);
  const unsigned char* rows = cairo_image_surface_get_data(surface);
  // Cairo may pad its rows: each starts `stride` bytes after the last, while the output is packed
  // with 4 bytes per pixel.
  const int stride = cairo_image_surface_get_stride(surface);
  uint8_t* out = picture->rgba.data();
  for (int y = 0; y < pixels_high; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows + y * stride);
    for (int x = 0; x < pixels_wide; ++x) {
      const uint32_t argb = row[x];
      const uint32_t alpha = argb >> 24;
      // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 gives (64 *
      // 255 + 64) / 128 = 128. Alpha 0 would divide by zero and gives 0 instead; the cap holds a
      // value larger than its alpha at 255.
      auto straight = [alpha](uint32_t value) {
        return static_cast<uint8_t>(
            alpha ? std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha)
                  : 0);
      };
      *out++ = straight((argb >> 16) & 0xFF);
      *out++ = straight((argb >> 8) & 0xFF);
      *out++ = straight(argb & 0xFF);
      *out++ = static_cast<uint8_t>(alpha);
    }
  }
  cairo_surface_destroy(surface);
  // `page` is only compared here, its reference being gone already. A page that could not be
  // loaded leaves a blank white picture and answers false.
  return page != nullptr;
}

namespace {

// Poppler's boxes count up from the page's bottom.
PdfViewerDocument::Box FromBottom(const PopplerRectangle& area,
                                  double page_height) {
  // The flip swaps the vertical edges, so the larger y gives the top: on a page 792 high, y from
  // 700 to 720 becomes top 72 and bottom 92. Min and max allow for corners in either order.
  return {std::min(area.x1, area.x2), page_height - std::max(area.y1, area.y2),
          std::max(area.x1, area.x2), page_height - std::min(area.y1, area.y2)};
}

}  // namespace

std::vector<PdfViewerDocument::Link> PdfViewerDocument::Links(int index) const {
  std::vector<Link> links;
  double width = 0;
  double height = 0;
  if (!PageSize(index, &width, &height)) {
    return links;
  }
  PopplerPage* page = poppler_document_get_page(handle_->document, index);
  if (!page) {
    return links;
  }
  GList* mapping = poppler_page_get_link_mapping(page);
  for (GList* item = mapping; item; item = item->next) {
    const auto* entry = static_cast<PopplerLinkMapping*>(item->data);
    const PopplerAction* action = entry->action;
    Link link;
    link.box = FromBottom(entry->area, height);
    if (action && action->type == POPPLER_ACTION_URI && action->uri.uri) {
      link.uri = action->uri.uri;
    } else if (action && action->type == POPPLER_ACTION_GOTO_DEST &&
               action->goto_dest.dest) {
      PopplerDest* dest = action->goto_dest.dest;
      if (dest->type == POPPLER_DEST_NAMED && dest->named_dest) {
        // A named destination has to be looked up in the document. The result belongs to this
        // function and is freed, while `dest` belongs to the mapping.
        PopplerDest* named =
            poppler_document_find_dest(handle_->document, dest->named_dest);
        if (named) {
          link.target_page = named->page_num - 1;
          poppler_dest_free(named);
        }
      } else {
        link.target_page = dest->page_num - 1;
      }
      // Poppler counts pages from 1, so page 1 became index 0 above, and a destination page of 0
      // became -1 and is dropped here.
      if (link.target_page < 0 || link.target_page >= page_count()) {
        continue;
      }
    } else {
      continue;
    }
    links.push_back(std::move(link));
  }
  poppler_page_free_link_mapping(mapping);
  g_object_unref(page);
  return links;
}

std::vector<PdfViewerDocument::Box> PdfViewerDocument::Find(
    int index,
    const std::string& text) const {
  std::vector<Box> boxes;
  double width = 0;
  double height = 0;
  if (text.empty() || !PageSize(index, &width, &height)) {
    return boxes;
  }
  PopplerPage* page = poppler_document_get_page(handle_->document, index);
  if (!page) {
    return boxes;
  }
  GList* found = poppler_page_find_text_with_options(page, text.c_str(),
                                                     POPPLER_FIND_DEFAULT);
  for (GList* item = found; item; item = item->next) {
    auto* area = static_cast<PopplerRectangle*>(item->data);
    boxes.push_back(FromBottom(*area, height));
    // The list and its rectangles are freed separately: g_list_free releases just the nodes.
    poppler_rectangle_free(area);
  }
  g_list_free(found);
  g_object_unref(page);
  return boxes;
}

PdfViewerDocument::PageText PdfViewerDocument::Text(int index) const {
  PageText result;
  double width = 0;
  double height = 0;
  if (!PageSize(index, &width, &height)) {
    return result;
  }
  PopplerPage* page = poppler_document_get_page(handle_->document, index);
  if (!page) {
    return result;
  }
  gchar* text = poppler_page_get_text(page);
  PopplerRectangle* areas = nullptr;
  guint count = 0;
  // One box per character of the text, counted from the page's top.
  if (text && poppler_page_get_text_layout(page, &areas, &count) &&
      count == static_cast<guint>(g_utf8_strlen(text, -1))) {
    // Box i belongs to character i, which is why text and boxes are kept together or not at all.
    // The count is in code points, not bytes: `é` has two bytes in UTF-8 and one box.
    result.text = text;
    result.boxes.reserve(count);
    for (guint i = 0; i < count; ++i) {
      const PopplerRectangle& area = areas[i];
      result.boxes.push_back(
          {std::min(area.x1, area.x2), std::min(area.y1, area.y2),
           std::max(area.x1, area.x2), std::max(area.y1, area.y2)});
    }
  }
  g_free(areas);
  g_free(text);
  g_object_unref(page);
  return result;
}

namespace {

// What one viewer page's reader holds: the document it opened last.
struct Reader {
  std::unique_ptr<PdfViewerDocument> document;
  v8::Global<v8::Object> handle;
};

// ToLocalChecked ends the process on failure, so this is for the short literals used here; text
// from a document goes through ToLocal.
v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

Reader* ReaderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Reader*>(info.Data().As<v8::External>()->Value());
}

void OpenNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Reader* reader = ReaderOf(info);
  // The earlier document goes before the arguments are looked at, so a failed open leaves none
  // open.
  reader->document.reset();
  std::optional<std::string> bytes;
  if (info.Length() > 0 && info[0]->IsString()) {
    v8::String::Utf8Value text(isolate, info[0]);
    if (*text) {
      // Whitespace between lines of the text is allowed.
      std::string packed;
      packed.reserve(text.length());
      for (int i = 0; i < text.length(); ++i) {
        if (!std::isspace(static_cast<unsigned char>((*text)[i]))) {
          packed.push_back((*text)[i]);
        }
      }
      bytes = base::Base64Decode(packed);
    }
  }
  std::string password;
  if (info.Length() > 1 && info[1]->IsString()) {
    v8::String::Utf8Value text(isolate, info[1]);
    if (*text) {
      password.assign(*text, text.length());
    }
  }
  PdfViewerDocument::OpenError error = PdfViewerDocument::OpenError::kBroken;
  if (bytes) {
    reader->document =
        PdfViewerDocument::Open(std::move(*bytes), password, &error);
  }
  // The password leaves no copy of ours behind.
  explicit_bzero(password.data(), password.size());
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  // `broken` also covers a first argument that is not a string and text that is not Base64, since
  // `error` keeps its starting value then.
  if (!reader->document) {
    result
        ->Set(context, Text(isolate, "error"),
              Text(isolate,
                   error == PdfViewerDocument::OpenError::kPasswordProtected
                       ? "password"
                       : "broken"))
        .Check();
    info.GetReturnValue().Set(result);
    return;
  }
  const int count = reader->document->page_count();
  v8::Local<v8::Array> sizes = v8::Array::New(isolate, count);
  for (int i = 0; i < count; ++i) {
    double width = 0;
    double height = 0;
    // A page whose size cannot be read stays as null, so `sizes[i]` still belongs to page i.
    v8::Local<v8::Value> size = v8::Null(isolate);
    if (reader->document->PageSize(i, &width, &height)) {
      v8::Local<v8::Value> pair[] = {v8::Number::New(isolate, width),
                                     v8::Number::New(isolate, height)};
      size = v8::Array::New(isolate, pair, 2);
    }
    sizes->Set(context, i, size).Check();
  }
  result->Set(context, Text(isolate, "pages"), v8::Integer::New(isolate, count))
      .Check();
  result->Set(context, Text(isolate, "sizes"), sizes).Check();
  info.GetReturnValue().Set(result);
}

void RenderNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Reader* reader = ReaderOf(info);
  // Set first, so each early return below answers null.
  info.GetReturnValue().SetNull();
  if (!reader->document || info.Length() < 2 || !info[0]->IsNumber() ||
      !info[1]->IsNumber()) {
    return;
  }
  const double index = info[0].As<v8::Number>()->Value();
  const double width = info[1].As<v8::Number>()->Value();
  // NaN fails every ordering comparison, so it needs its own test before the casts to int. A
  // fractional index is cut down: 2.9 means page 2.
  if (!std::isfinite(index) || !std::isfinite(width) || index < 0 ||
      index >= reader->document->page_count() || width < 1) {
    return;
  }
  PdfViewerDocument::Picture picture;
  if (!reader->document->Render(
          static_cast<int>(index),
          static_cast<int>(std::min<double>(width, kMaxViewerPageSide)),
          &picture)) {
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, picture.rgba.size());
  std::memcpy(buffer->Data(), picture.rgba.data(), picture.rgba.size());
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  result
      ->Set(context, Text(isolate, "width"),
            v8::Integer::New(isolate, picture.width))
      .Check();
  result
      ->Set(context, Text(isolate, "height"),
            v8::Integer::New(isolate, picture.height))
      .Check();
  result
      ->Set(context, Text(isolate, "pixels"),
            v8::Uint8ClampedArray::New(buffer, 0, picture.rgba.size()))
      .Check();
  info.GetReturnValue().Set(result);
}

// The page index of argument 0 when it names a page of the open document.
bool PageArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                  Reader* reader,
                  int* index) {
  if (!reader->document || info.Length() < 1 || !info[0]->IsNumber()) {
    return false;
  }
  // With 3 pages, 2.7 gives index 2 and 3 is refused. `*index` is written only on success.
  const double value = info[0].As<v8::Number>()->Value();
  if (!std::isfinite(value) || value < 0 ||
      value >= reader->document->page_count()) {
    return false;
  }
  *index = static_cast<int>(value);
  return true;
}

v8::Local<v8::Array> BoxArray(v8::Isolate* isolate,
                              const PdfViewerDocument::Box& box) {
  v8::Local<v8::Value> sides[] = {v8::Number::New(isolate, box.left),
                                  v8::Number::New(isolate, box.top),
                                  v8::Number::New(isolate, box.right),
                                  v8::Number::New(isolate, box.bottom)};
  return v8::Array::New(isolate, sides, 4);
}

void LinksNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Reader* reader = ReaderOf(info);
  v8::Local<v8::Array> result = v8::Array::New(isolate);
  // The array is set as the answer before it is filled: an early return gives an empty one, and
  // entries added later still show.
  info.GetReturnValue().Set(result);
  int index = 0;
  if (!PageArgument(info, reader, &index)) {
    return;
  }
  uint32_t at = 0;
  for (const PdfViewerDocument::Link& link : reader->document->Links(index)) {
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    entry->Set(context, Text(isolate, "box"), BoxArray(isolate, link.box))
        .Check();
    v8::Local<v8::String> uri;
    if (link.target_page >= 0) {
      entry
          ->Set(context, Text(isolate, "page"),
                v8::Integer::New(isolate, link.target_page))
          .Check();
    } else if (v8::String::NewFromUtf8(isolate, link.uri.data(),
                                       v8::NewStringType::kNormal,
                                       static_cast<int>(link.uri.size()))
                   .ToLocal(&uri)) {
      entry->Set(context, Text(isolate, "uri"), uri).Check();
    } else {
      // The URI could not become a V8 string. `at` does not move, so the result has no holes.
      continue;
    }
    result->Set(context, at++, entry).Check();
  }
}

void FindNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Reader* reader = ReaderOf(info);
  v8::Local<v8::Array> result = v8::Array::New(isolate);
  info.GetReturnValue().Set(result);
  int index = 0;
  if (!PageArgument(info, reader, &index) || info.Length() < 2 ||
      !info[1]->IsString()) {
    return;
  }
  v8::String::Utf8Value text(isolate, info[1]);
  if (!*text) {
    return;
  }
  uint32_t at = 0;
  for (const PdfViewerDocument::Box& box :
       reader->document->Find(index, std::string(*text, text.length()))) {
    result->Set(context, at++, BoxArray(isolate, box)).Check();
  }
}

void TextNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  Reader* reader = ReaderOf(info);
  PdfViewerDocument::PageText page;
  int index = 0;
  // Unlike a failed render, a bad index still gets an object, with empty text and boxes.
  if (PageArgument(info, reader, &index)) {
    page = reader->document->Text(index);
  }
  v8::Local<v8::String> text;
  if (!v8::String::NewFromUtf8(isolate, page.text.data(),
                               v8::NewStringType::kNormal,
                               static_cast<int>(page.text.size()))
           .ToLocal(&text)) {
    return;
  }
  // Four doubles per box in one flat array: the box of character 2 is at 8 to 11. Boxes go by code
  // point, so a character that takes two units in a JavaScript string still has one box.
  const size_t sides = page.boxes.size() * 4;
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, sides * sizeof(double));
  auto* out = static_cast<double*>(buffer->Data());
  for (size_t i = 0; i < page.boxes.size(); ++i) {
    const PdfViewerDocument::Box& box = page.boxes[i];
    out[4 * i] = box.left;
    out[4 * i + 1] = box.top;
    out[4 * i + 2] = box.right;
    out[4 * i + 3] = box.bottom;
  }
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  result->Set(context, Text(isolate, "text"), text).Check();
  result
      ->Set(context, Text(isolate, "boxes"),
            v8::Float64Array::New(buffer, 0, sides))
      .Check();
  info.GetReturnValue().Set(result);
}

}  // namespace

void InstallPdfViewerDocument(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::String> name = Text(isolate, kViewerDocumentGlobal);
  // A lookup that fails counts as present, so nothing is installed then. A second call on one
  // context keeps the first object and its Reader.
  if (context->Global()->HasOwnProperty(context, name).FromMaybe(true)) {
    return;
  }
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  auto* reader = new Reader;
  v8::Local<v8::External> data = v8::External::New(isolate, reader);
  // The document goes with the page's reader.
  reader->handle.Reset(isolate, object);
  reader->handle.SetWeak(
      reader,
      [](const v8::WeakCallbackInfo<Reader>& weak) {
        // Deleting the Reader destroys its Global too, which resets the handle, as V8 requires of
        // this callback.
        delete weak.GetParameter();
      },
      v8::WeakCallbackType::kParameter);
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {"open", &OpenNative},
      {"render", &RenderNative},
      {"links", &LinksNative},
      {"find", &FindNative},
      {"text", &TextNative}};
  for (const auto& [method, callback] : methods) {
    v8::Local<v8::Function> function;
    if (!v8::Function::New(context, callback, data).ToLocal(&function)) {
      // The object was not published yet; once it is collected, the weak callback frees the
      // Reader.
      return;
    }
    object->Set(context, Text(isolate, method), function).Check();
  }
  // Read-only and undeletable, so page script cannot put another object in its place.
  context->Global()
      ->DefineOwnProperty(context, name, object,
                          static_cast<v8::PropertyAttribute>(
                              v8::ReadOnly | v8::DontEnum | v8::DontDelete))
      .Check();
}

}  // namespace vireo
