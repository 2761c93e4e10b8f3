#ifndef PLATFORM_UI_BASE_CLIPBOARD_CLIPBOARD_H_
#define PLATFORM_UI_BASE_CLIPBOARD_CLIPBOARD_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/skia/sk_bitmap.h"

namespace ui {

enum class ClipboardBuffer { kCopyPaste = 0, kSelection = 1 };

// A clipboard format, named as the Windows clipboard names its formats.
class ClipboardFormatType {
 public:
  // `name` must be ASCII: callers check first, as the engine stops the
  // process on any other name.
  static ClipboardFormatType CustomPlatformType(const std::string& name);
  static const ClipboardFormatType& PlainTextType();
  static const ClipboardFormatType& PlainTextAType();
  static const ClipboardFormatType& HtmlType();
  static const ClipboardFormatType& RtfType();
  static const ClipboardFormatType& UrlType();
  static const ClipboardFormatType& BitmapType();
  // The JSON map from custom format names to the platform names their data
  // is stored under.
  static const ClipboardFormatType& CustomFormatMapType();

  const std::string& name() const { return name_; }
  bool operator<(const ClipboardFormatType& other) const {
    return name_ < other.name_;
  }

 private:
  explicit ClipboardFormatType(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

// The clipboard as the Windows clipboard behaves, kept in memory: per
// buffer, one data block per format, replaced whole by each write, and a
// sequence number that every write and clear advances. One per thread.
class Clipboard {
 public:
  struct Html {
    std::u16string markup;
    std::string source_url;
    uint32_t fragment_start = 0;
    uint32_t fragment_end = 0;
  };
  // What one write puts on a buffer.
  struct Contents {
    std::map<ClipboardFormatType, std::string> data;  // Raw formats.
    std::u16string text;
    std::string ascii_text;
    Html html;
    std::string rtf;
    std::u16string bookmark_title;
    std::string bookmark_url;
    SkBitmap image;
    std::vector<ClipboardFormatType> formats;  // Present, in write order.
  };
  using ReadPngCallback = base::OnceCallback<void(std::vector<uint8_t>)>;

  static Clipboard* GetForCurrentThread();

  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  bool IsFormatAvailable(const ClipboardFormatType& type,
                         ClipboardBuffer buffer) const;
  void ReadAvailableTypes(ClipboardBuffer buffer,
                          std::vector<std::u16string>* types) const;
  void ReadText(ClipboardBuffer buffer, std::u16string* text) const;
  void ReadAsciiText(ClipboardBuffer buffer, std::string* text) const;
  void ReadHTML(ClipboardBuffer buffer,
                std::u16string* markup,
                std::string* source_url,
                uint32_t* fragment_start,
                uint32_t* fragment_end) const;
  void ReadRTF(ClipboardBuffer buffer, std::string* rtf) const;
  void ReadBookmark(std::u16string* title, std::string* url) const;
  void ReadData(const ClipboardFormatType& type, std::string* data) const;
  // Delivers the image as PNG bytes (none without an image) in a task
  // posted to the current thread, never inside the call.
  void ReadPng(ClipboardBuffer buffer, ReadPngCallback callback) const;
  std::map<std::string, std::string> ExtractCustomPlatformNames(
      ClipboardBuffer buffer) const;
  void Clear(ClipboardBuffer buffer);
  uint64_t GetSequenceNumber(ClipboardBuffer buffer) const;

  // Replaces the buffer's contents in one write; the writer's commit.
  void WriteContents(ClipboardBuffer buffer, Contents contents);

#if defined(VIREO_TESTING)
  // Writes made so far, on every buffer.
  int write_count_for_testing() const {
    return write_count_;
  }
#endif

 private:
  Clipboard();
  const Contents& Get(ClipboardBuffer buffer) const;

  Contents buffers_[2];
  uint64_t sequence_numbers_[2] = {0, 0};
  int write_count_ = 0;
};

// Records representations and writes them in one clipboard write when it
// goes; nothing when nothing was recorded. A stack object.
class ScopedClipboardWriter {
 public:
  explicit ScopedClipboardWriter(ClipboardBuffer buffer);
  ScopedClipboardWriter(const ScopedClipboardWriter&) = delete;
  ScopedClipboardWriter& operator=(const ScopedClipboardWriter&) = delete;
  ~ScopedClipboardWriter();

  void WriteText(const std::u16string& text);
  void WriteHTML(const std::u16string& markup, const std::string& source_url);
  void WriteRTF(const std::string& rtf);
  void WriteBookmark(const std::u16string& title, const std::string& url);
  void WriteImage(const SkBitmap& bitmap);
  void WriteUnsafeRawData(const std::u16string& format,
                          const std::string& data);

 private:
  void Add(const ClipboardFormatType& type);

  const ClipboardBuffer buffer_;
  Clipboard::Contents contents_;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_CLIPBOARD_CLIPBOARD_H_
