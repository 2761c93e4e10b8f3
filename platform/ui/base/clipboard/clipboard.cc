/*
 * Models a clipboard in memory, with two independent buffers per thread. A ScopedClipboardWriter
 * gathers representations in its own Contents, and its destructor hands them to WriteContents,
 * which replaces the buffer whole and advances its sequence number. The read methods then copy out
 * of the stored Contents. What is present is told by the `formats` list, not by the fields:
 * reading an absent format gives an empty value, so IsFormatAvailable is needed to tell absent
 * from empty.
 */
#include "platform/ui/base/clipboard/clipboard.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace ui {
namespace {

// Allocates anew on each call. The accessors below call it once each, from the initialiser of a
// function-local static.
const ClipboardFormatType& Named(const char* name) {
  // Leaked: the types live as long as the process.
  return *new ClipboardFormatType(
      ClipboardFormatType::CustomPlatformType(name));
}

}  // namespace

// static
ClipboardFormatType ClipboardFormatType::CustomPlatformType(
    const std::string& name) {
  return ClipboardFormatType(name);
}

#define VIREO_FORMAT(method, text)                           \
  const ClipboardFormatType& ClipboardFormatType::method() { \
    static const ClipboardFormatType& type = Named(text);    \
    return type;                                             \
  }
VIREO_FORMAT(PlainTextType, "CF_UNICODETEXT")
VIREO_FORMAT(PlainTextAType, "CF_TEXT")
VIREO_FORMAT(HtmlType, "HTML Format")
VIREO_FORMAT(RtfType, "Rich Text Format")
VIREO_FORMAT(UrlType, "UniformResourceLocatorW")
VIREO_FORMAT(BitmapType, "CF_DIB")
VIREO_FORMAT(CustomFormatMapType, "Web Custom Format Map")
#undef VIREO_FORMAT

// static
Clipboard* Clipboard::GetForCurrentThread() {
  // Each thread builds its own clipboard on first use and loses it at thread exit, so data written
  // on one thread is not seen on another and the pointer must not outlive its thread.
  thread_local std::unique_ptr<Clipboard> clipboard;
  if (!clipboard) {
    // The constructor is private, so std::make_unique could not call it.
    clipboard.reset(new Clipboard());
  }
  return clipboard.get();
}

Clipboard::Clipboard() = default;

const Clipboard::Contents& Clipboard::Get(ClipboardBuffer buffer) const {
  return buffers_[static_cast<int>(buffer)];
}

bool Clipboard::IsFormatAvailable(const ClipboardFormatType& type,
                                  ClipboardBuffer buffer) const {
  const auto& formats = Get(buffer).formats;
  // Types are matched by name alone. Raw data written under "CF_UNICODETEXT" therefore counts as
  // plain text here, although ReadText does not see it.
  return std::find_if(formats.begin(), formats.end(), [&](const auto& f) {
           return f.name() == type.name();
         }) != formats.end();
}

void Clipboard::ReadAvailableTypes(ClipboardBuffer buffer,
                                   std::vector<std::u16string>* types) const {
  types->clear();
  for (const ClipboardFormatType& type : Get(buffer).formats) {
    types->push_back(base::UTF8ToUTF16(type.name()));
  }
}

void Clipboard::ReadText(ClipboardBuffer buffer, std::u16string* text) const {
  *text = Get(buffer).text;
}

void Clipboard::ReadAsciiText(ClipboardBuffer buffer, std::string* text) const {
  *text = Get(buffer).ascii_text;
}

void Clipboard::ReadHTML(ClipboardBuffer buffer,
                         std::u16string* markup,
                         std::string* source_url,
                         uint32_t* fragment_start,
                         uint32_t* fragment_end) const {
  const Html& html = Get(buffer).html;
  *markup = html.markup;
  *source_url = html.source_url;
  *fragment_start = html.fragment_start;
  *fragment_end = html.fragment_end;
}

void Clipboard::ReadRTF(ClipboardBuffer buffer, std::string* rtf) const {
  *rtf = Get(buffer).rtf;
}

void Clipboard::ReadBookmark(std::u16string* title, std::string* url) const {
  const Contents& contents = Get(ClipboardBuffer::kCopyPaste);
  *title = contents.bookmark_title;
  *url = contents.bookmark_url;
}

void Clipboard::ReadData(const ClipboardFormatType& type,
                         std::string* data) const {
  const auto& raw = Get(ClipboardBuffer::kCopyPaste).data;
  // Searches the raw data only: text stored by WriteText is not found under its format name and
  // gives an empty string.
  auto it = raw.find(type);
  *data = it == raw.end() ? std::string() : it->second;
}

void Clipboard::ReadPng(ClipboardBuffer buffer,
                        ReadPngCallback callback) const {
  std::vector<uint8_t> png;
  // Encoded before the task is posted, so the callback gets the image of this moment even if the
  // buffer is rewritten before the task runs.
  gfx::PNGCodec::EncodeBGRASkBitmap(Get(buffer).image, false, &png);
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(png)));
}

std::map<std::string, std::string> Clipboard::ExtractCustomPlatformNames(
    ClipboardBuffer buffer) const {
  std::map<std::string, std::string> names;
  const auto& raw = Get(buffer).data;
  auto it = raw.find(ClipboardFormatType::CustomFormatMapType());
  if (it == raw.end()) {
    return names;
  }
  // With exceptions turned off, malformed JSON comes back as a discarded value, which is not an
  // object and so ends in the empty map below.
  nlohmann::json map = nlohmann::json::parse(it->second, nullptr, false);
  if (!map.is_object()) {
    return names;
  }
  for (const auto& [key, value] : map.items()) {
    // Values of other kinds are skipped one by one: {"a":"x","b":7} yields only the pair a and x.
    if (value.is_string()) {
      names[key] = value.get<std::string>();
    }
  }
  return names;
}

void Clipboard::Clear(ClipboardBuffer buffer) {
  buffers_[static_cast<int>(buffer)] = Contents();
  // A clear is visible through the sequence number but leaves write_count_ alone, as it is not
  // counted as a write.
  ++sequence_numbers_[static_cast<int>(buffer)];
}

uint64_t Clipboard::GetSequenceNumber(ClipboardBuffer buffer) const {
  return sequence_numbers_[static_cast<int>(buffer)];
}

void Clipboard::WriteContents(ClipboardBuffer buffer, Contents contents) {
  buffers_[static_cast<int>(buffer)] = std::move(contents);
  ++sequence_numbers_[static_cast<int>(buffer)];
  ++write_count_;
}

ScopedClipboardWriter::ScopedClipboardWriter(ClipboardBuffer buffer)
    : buffer_(buffer) {}

ScopedClipboardWriter::~ScopedClipboardWriter() {
  // With no format listed the commit is skipped, and the buffer and its sequence number stay as
  // they were. Each Write method must therefore call Add for what it stores, or a writer holding
  // nothing else would drop it.
  if (!contents_.formats.empty()) {
    Clipboard::GetForCurrentThread()->WriteContents(buffer_,
                                                    std::move(contents_));
  }
}

void ScopedClipboardWriter::Add(const ClipboardFormatType& type) {
  auto& formats = contents_.formats;
  // A format written twice keeps its first place in the list, while the later value replaces the
  // earlier one in its field.
  if (std::find_if(formats.begin(), formats.end(), [&](const auto& f) {
        return f.name() == type.name();
      }) == formats.end()) {
    formats.push_back(type);
  }
}

void ScopedClipboardWriter::WriteText(const std::u16string& text) {
  contents_.text = text;
  Add(ClipboardFormatType::PlainTextType());
}

void ScopedClipboardWriter::WriteHTML(const std::u16string& markup,
                                      const std::string& source_url) {
  // The fragment spans the whole markup, counted in UTF-16 code units: "<b>hi</b>" gets start 0
  // and end 9.
  contents_.html = {markup, source_url, 0,
                    static_cast<uint32_t>(markup.size())};
  Add(ClipboardFormatType::HtmlType());
}

void ScopedClipboardWriter::WriteRTF(const std::string& rtf) {
  contents_.rtf = rtf;
  Add(ClipboardFormatType::RtfType());
}

void ScopedClipboardWriter::WriteBookmark(const std::u16string& title,
                                          const std::string& url) {
  contents_.bookmark_title = title;
  contents_.bookmark_url = url;
  Add(ClipboardFormatType::UrlType());
}

void ScopedClipboardWriter::WriteImage(const SkBitmap& bitmap) {
  // Returns before touching anything, so an image recorded earlier in this writer is kept.
  if (bitmap.drawsNothing()) {
    return;
  }
  contents_.image = bitmap;
  Add(ClipboardFormatType::BitmapType());
}

void ScopedClipboardWriter::WriteUnsafeRawData(const std::u16string& format,
                                               const std::string& data) {
  const ClipboardFormatType type =
      ClipboardFormatType::CustomPlatformType(base::UTF16ToUTF8(format));
  contents_.data[type] = data;
  Add(type);
}

}  // namespace ui
