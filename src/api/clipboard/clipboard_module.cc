/*
 * Gives script synchronous access to the system clipboard. Reads query the current thread's
 * clipboard directly, while writes go through a scoped writer that collects representations and
 * commits them when it is destroyed. Most functions take an optional trailing argument that picks
 * the buffer, and it is read only after the declared arguments have been consumed. Reading an
 * image is the exception among the reads: the result arrives through a callback, so the function
 * spins a nested run loop until it comes. Custom format names pass through one ASCII check before
 * they reach the engine.
 */
#include "src/api/clipboard/clipboard_module.h"

#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/clipboard/clipboard.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "src/api/clipboard/clipboard_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/types/image/native_image_wrapper.h"

namespace vireo {
namespace {

namespace names = clipboard_names;
using ui::Clipboard;
using ui::ClipboardBuffer;
using ui::ClipboardFormatType;

// Looked up on each use, because the clipboard instance belongs to the calling thread.
Clipboard* GetClipboard() {
  return Clipboard::GetForCurrentThread();
}

// The optional buffer argument after the declared ones: only the exact
// string "selection" picks the selection buffer; a non-string is left
// unread.
ClipboardBuffer SelectClipboardBuffer(gin::Arguments* args) {
  // Peeking does not consume the argument, and gives an empty handle when none is left; both cases
  // fall back to the ordinary copy-paste buffer.
  v8::Local<v8::Value> next = args->PeekNext();
  if (next.IsEmpty() || !next->IsString()) {
    return ClipboardBuffer::kCopyPaste;
  }
  std::string name;
  args->GetNext(&name);
  return name == names::kSelectionBuffer ? ClipboardBuffer::kSelection
                                         : ClipboardBuffer::kCopyPaste;
}

// The engine stops on a format name that is not ASCII; here such a format
// is simply absent.
std::optional<ClipboardFormatType> FormatOf(const std::string& name) {
  // The parameter is unsigned on purpose: where char is signed, a byte such as 0xC3 would compare
  // as negative and pass the test. An empty name passes, since there is no byte to refuse.
  if (!std::all_of(name.begin(), name.end(),
                   [](unsigned char c) { return c < 0x80; })) {
    return std::nullopt;
  }
  return ClipboardFormatType::CustomPlatformType(name);
}

// Shared by the string and the buffer read, and looks only at the copy-paste buffer. The name is
// tried first as a platform format and then through the clipboard's own map of custom names. A
// name that is not ASCII gives empty data, the same result as a format with no content.
std::string ReadFormatBytes(const std::string& name) {
  std::optional<ClipboardFormatType> type = FormatOf(name);
  if (!type) {
    return {};
  }
  Clipboard* clipboard = GetClipboard();
  std::string data;
  if (clipboard->IsFormatAvailable(*type, ClipboardBuffer::kCopyPaste)) {
    clipboard->ReadData(*type, &data);
    return data;
  }
  // The map leads from the name script knows to the platform's name for the same data. Without an
  // entry the original type is kept and still read below; a mapped name that is not ASCII clears
  // the type, and the result is empty.
  auto map = clipboard->ExtractCustomPlatformNames(ClipboardBuffer::kCopyPaste);
  auto it = map.find(name);
  if (it != map.end()) {
    type = FormatOf(it->second);
  }
  if (type) {
    clipboard->ReadData(*type, &data);
  }
  return data;
}

v8::Local<v8::Value> ListAvailableFormats(gin::Arguments* args) {
  std::vector<std::u16string> types;
  GetClipboard()->ReadAvailableTypes(SelectClipboardBuffer(args), &types);
  v8::Local<v8::Value> list = ConvertWideStringListToV8(args->isolate(), types);
  // A failed conversion leaves an empty handle, which must not be returned to script, so undefined
  // takes its place.
  return list.IsEmpty() ? v8::Undefined(args->isolate()).As<v8::Value>() : list;
}

bool HasFormat(std::string name, gin::Arguments* args) {
  const ClipboardBuffer buffer = SelectClipboardBuffer(args);
  std::optional<ClipboardFormatType> type = FormatOf(name);
  // The type is tested first, so a name that is not ASCII answers false without asking the
  // clipboard.
  return type && GetClipboard()->IsFormatAvailable(*type, buffer);
}

std::string ReadFormat(std::string name) {
  return ReadFormatBytes(name);
}

v8::Local<v8::Value> ReadFormatAsBuffer(v8::Isolate* isolate,
                                        std::string name) {
  const std::string data = ReadFormatBytes(name);
  v8::Local<v8::Object> buffer;
  if (!CopyToNodeBuffer(isolate,
                        std::span(reinterpret_cast<const uint8_t*>(data.data()),
                                  data.size()))
           .ToLocal(&buffer)) {
    // Making the buffer can fail; script then gets undefined instead of an empty handle.
    return v8::Undefined(isolate);
  }
  return buffer;
}

// The value is checked before the writer exists, so a wrong argument throws and leaves the
// clipboard untouched.
void WriteFormatFromBuffer(gin::Arguments* args,
                           std::string name,
                           v8::Local<v8::Value> value) {
  if (!node::Buffer::HasInstance(value)) {
    ThrowErrorForArguments(args, names::kDataNotBuffer);
    return;
  }
  auto view = value.As<v8::ArrayBufferView>();
  // Sized from the view, not from its backing store: a 4-byte view into a larger array buffer
  // yields 4 bytes, starting at the view's own offset.
  std::string bytes(view->ByteLength(), '\0');
  view->CopyContents(bytes.data(), bytes.size());
  ui::ScopedClipboardWriter writer(SelectClipboardBuffer(args));
  if (FormatOf(name)) {
    // The writer takes the name as UTF-16, while the content is passed on as raw bytes without
    // conversion.
    writer.WriteUnsafeRawData(base::UTF8ToUTF16(name), bytes);
  }
}

// Puts several representations of the same content on the clipboard in one commit. A single writer
// has to span the whole function: with one writer per format, a later commit would replace the
// earlier ones. Keys that are absent or do not convert are skipped, and the others are still
// written.
void WriteRepresentations(gin::Arguments* args, v8::Local<v8::Object> object) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary data(isolate, object);
  ui::ScopedClipboardWriter writer(SelectClipboardBuffer(args));
  std::u16string text;
  if (data.Get(names::kTextKey, &text)) {
    writer.WriteText(text);
    // The bookmark key holds only the title; its address is the text value. A bookmark without
    // text is therefore ignored, while text "abc" with bookmark "Home" writes both the plain text
    // and a bookmark titled "Home" that points to "abc".
    std::u16string title;
    if (data.Get(names::kBookmarkKey, &title)) {
      writer.WriteBookmark(title, base::UTF16ToUTF8(text));
    }
  }
  std::u16string rtf;
  if (data.Get(names::kRtfKey, &rtf)) {
    writer.WriteRTF(base::UTF16ToUTF8(rtf));
  }
  std::u16string html;
  if (data.Get(names::kHtmlKey, &html)) {
    writer.WriteHTML(html, std::string());
  }
  v8::Local<v8::Value> image_value;
  NativeImageWrapper* image = nullptr;
  // Silent mode keeps a bad image from throwing, so the text, RTF and HTML collected above still
  // reach the clipboard.
  if (data.Has(names::kImageKey) &&
      data.GetValue(names::kImageKey, &image_value) &&
      ConvertToNativeImage(isolate, image_value, &image,
                           ImageArgumentFailureMode::kSilent)) {
    writer.WriteImage(image->image().AsBitmap());
  }
}

// Prefers the Unicode text format and falls back to the ASCII one. With neither present the result
// is an empty string, so script cannot tell that from empty text.
std::u16string ReadPlainText(gin::Arguments* args) {
  const ClipboardBuffer buffer = SelectClipboardBuffer(args);
  Clipboard* clipboard = GetClipboard();
  std::u16string text;
  if (clipboard->IsFormatAvailable(ClipboardFormatType::PlainTextType(),
                                   buffer)) {
    clipboard->ReadText(buffer, &text);
    return text;
  }
  if (clipboard->IsFormatAvailable(ClipboardFormatType::PlainTextAType(),
                                   buffer)) {
    std::string ascii;
    clipboard->ReadAsciiText(buffer, &ascii);
    // Widens one character to one UTF-16 unit, which is enough for ASCII: 0x41 becomes 0x0041.
    return std::u16string(ascii.begin(), ascii.end());
  }
  return text;
}

void WritePlainText(std::u16string text, gin::Arguments* args) {
  // The writer is a temporary, so it commits at the end of this statement.
  ui::ScopedClipboardWriter(SelectClipboardBuffer(args)).WriteText(text);
}

std::u16string ReadRichText(gin::Arguments* args) {
  std::string rtf;
  GetClipboard()->ReadRTF(SelectClipboardBuffer(args), &rtf);
  return base::UTF8ToUTF16(rtf);
}

void WriteRichText(std::string rtf, gin::Arguments* args) {
  ui::ScopedClipboardWriter(SelectClipboardBuffer(args)).WriteRTF(rtf);
}

std::u16string ReadMarkup(gin::Arguments* args) {
  std::u16string markup;
  std::string url;
  uint32_t start = 0;
  uint32_t end = 0;
  GetClipboard()->ReadHTML(SelectClipboardBuffer(args), &markup, &url, &start,
                           &end);
  // Guards substr, which throws when the start lies beyond the end of the string. With 10 units of
  // markup, start 3 and end 7 give the 4 units from index 3, while start 10 gives an empty string.
  if (start >= markup.size()) {
    return {};
  }
  // Unsigned: an end before the start takes the rest of the markup.
  return markup.substr(start, static_cast<uint32_t>(end - start));
}

void WriteMarkup(std::u16string markup, gin::Arguments* args) {
  ui::ScopedClipboardWriter(SelectClipboardBuffer(args))
      .WriteHTML(markup, std::string());
}

// Both keys are set even when no bookmark was found; the strings are then empty.
v8::Local<v8::Value> ReadBookmarkEntry(v8::Isolate* isolate) {
  std::u16string title;
  std::string url;
  GetClipboard()->ReadBookmark(&title, &url);
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kTitleKey, title);
  object.Set(names::kUrlKey, url);
  return object.GetHandle();
}

void WriteBookmarkEntry(std::u16string title,
                        std::string url,
                        gin::Arguments* args) {
  ui::ScopedClipboardWriter(SelectClipboardBuffer(args))
      .WriteBookmark(title, url);
}

// Carries the decoded image from the read callback back to the waiting function. It stays unset
// until the callback has run.
struct ClipboardImageSlot {
  std::optional<gfx::Image> image;
};

void OnClipboardPngRead(ClipboardImageSlot* slot,
                        base::OnceClosure quit,
                        std::vector<uint8_t> png) {
  // The image must be stored before the loop is told to quit, since the waiting function reads the
  // slot as soon as its loop returns.
  slot->image = gfx::Image::CreateFrom1xBitmap(gfx::PNGCodec::Decode(png));
  std::move(quit).Run();
}

// Turns an asynchronous PNG read into a synchronous call. The callback holds a bare pointer to the
// slot on this stack frame, which stays valid because the function does not go on until the quit
// closure has run. Other tasks of this thread can run in the meantime, so state may have changed
// by the time it returns.
v8::Local<v8::Value> ReadImageBlocking(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // Script-runtime mode counts as the browser process but has no lifecycle
  // to ask: it reads at once.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (InMainProcess() && lifecycle && !lifecycle->IsReady()) {
    // The error is already pending here; the empty image only satisfies the return type.
    ThrowErrorForArguments(args, names::kImageBeforeReady);
    return CreateEmptyNativeImage(isolate);
  }
  ClipboardImageSlot slot;
  base::RunLoop run_loop;
  const ClipboardBuffer buffer = SelectClipboardBuffer(args);
  GetClipboard()->ReadPng(
      buffer, base::BindOnce(&OnClipboardPngRead, &slot,
                             base::OnceClosure(run_loop.QuitClosure())));
  run_loop.Run();
  v8::Local<v8::Object> wrapper =
      NativeImageWrapper::Create(isolate, slot.image.value_or(gfx::Image()))
          .first;
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

// Writes a private copy of the image's pixels. Null is accepted and stands for an empty bitmap;
// another value that does not convert to an image throws a TypeError.
void WriteImageCopy(gin::Arguments* args, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = args->isolate();
  NativeImageWrapper* image = nullptr;
  if (!value->IsNull() &&
      !ConvertToNativeImage(isolate, value, &image,
                            ImageArgumentFailureMode::kSilent) &&
      !image) {
    args->ThrowTypeError(
        "Error processing argument at index 0, conversion failure from " +
        std::string(value->IsString() ? "string" : "value"));
    return;
  }
  // Created only after the conversion, so the error path above never touches the clipboard.
  ui::ScopedClipboardWriter writer(SelectClipboardBuffer(args));
  const SkBitmap bitmap = image ? image->image().AsBitmap() : SkBitmap();
  SkBitmap copy;
  // The smallest row size drops padding: a bitmap 3 pixels wide at 4 bytes each, stored with 16
  // bytes per row, is copied with 12. If the allocation or the pixel read fails, the function
  // returns before an image is added.
  if (!copy.tryAllocPixels(bitmap.info(), bitmap.info().minRowBytes()) ||
      !bitmap.readPixels(copy.info(), copy.getPixels(), copy.rowBytes(), 0,
                         0)) {
    return;
  }
  writer.WriteImage(copy);
}

// There is no find text here: reading gives an empty string, and the matching write drops its
// argument.
std::string ReadFindText() {
  return {};
}

void WriteFindText(std::string /*text*/) {}

// Dragging files needs a drag source, which this platform's clipboard does
// not offer: the paths are taken and dropped.
void WriteFilePathsForDrag(std::vector<std::string> /*paths*/) {}

void ClearBuffer(gin::Arguments* args) {
  GetClipboard()->Clear(SelectClipboardBuffer(args));
}

// Binds each script name to its function. Parameters of type v8::Isolate* and gin::Arguments* are
// supplied by the binding layer and take no script argument, so they may stand first or last in a
// signature.
void FillClipboardExports(v8::Isolate* isolate,
                          v8::Local<v8::Context> /*context*/,
                          v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kAvailableFormats,
                  &ListAvailableFormats);
  SetExportMethod(isolate, exports, names::kHas, &HasFormat);
  SetExportMethod(isolate, exports, names::kRead, &ReadFormat);
  SetExportMethod(isolate, exports, names::kWrite, &WriteRepresentations);
  SetExportMethod(isolate, exports, names::kReadText, &ReadPlainText);
  SetExportMethod(isolate, exports, names::kWriteText, &WritePlainText);
  SetExportMethod(isolate, exports, names::kReadRtf, &ReadRichText);
  SetExportMethod(isolate, exports, names::kWriteRtf, &WriteRichText);
  SetExportMethod(isolate, exports, names::kReadHtml, &ReadMarkup);
  SetExportMethod(isolate, exports, names::kWriteHtml, &WriteMarkup);
  SetExportMethod(isolate, exports, names::kReadBookmark, &ReadBookmarkEntry);
  SetExportMethod(isolate, exports, names::kWriteBookmark, &WriteBookmarkEntry);
  SetExportMethod(isolate, exports, names::kReadImage, &ReadImageBlocking);
  SetExportMethod(isolate, exports, names::kWriteImage, &WriteImageCopy);
  SetExportMethod(isolate, exports, names::kReadFindText, &ReadFindText);
  SetExportMethod(isolate, exports, names::kWriteFindText, &WriteFindText);
  SetExportMethod(isolate, exports, names::kReadBuffer, &ReadFormatAsBuffer);
  SetExportMethod(isolate, exports, names::kWriteBuffer,
                  &WriteFormatFromBuffer);
  SetExportMethod(isolate, exports, names::kWriteFilePathsForDrag,
                  &WriteFilePathsForDrag);
  SetExportMethod(isolate, exports, names::kClear, &ClearBuffer);
}

// Registration takes this record's address, so it has static storage.
node::node_module g_clipboard_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillClipboardExports>);

}  // namespace

void RegisterClipboardModule() {
  RegisterModuleBinding(&g_clipboard_module);
}

}  // namespace vireo
