#ifndef SRC_EXTENSIONS_PDF_VIEWER_DOCUMENT_H_
#define SRC_EXTENSIONS_PDF_VIEWER_DOCUMENT_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vireo {

// The script name of the document reader in the viewer's own page.
inline constexpr char kViewerDocumentGlobal[] = "viewerDocument";

// The most pixels one drawn page holds, and its widest side: a page
// declaring a larger size is drawn scaled down to fit.
inline constexpr double kMaxViewerPagePixels = 16.0 * 1024 * 1024;
inline constexpr int kMaxViewerPageSide = 8192;

// A PDF document parsed from untrusted bytes, in the viewer's process only.
class PdfViewerDocument {
 public:
  enum class OpenError { kNone, kBroken, kPasswordProtected };

  // The document of `bytes`, unlocked with `password` when it is locked
  // (empty: none); null with `error` set when it cannot be read or the
  // password does not unlock it. The password is not kept.
  static std::unique_ptr<PdfViewerDocument> Open(std::string bytes,
                                                 const std::string& password,
                                                 OpenError* error);
  ~PdfViewerDocument();
  PdfViewerDocument(const PdfViewerDocument&) = delete;
  PdfViewerDocument& operator=(const PdfViewerDocument&) = delete;

  int page_count() const;
  // The page's size in points; false for a page poppler cannot read or
  // whose size is not a positive finite one.
  bool PageSize(int index, double* width, double* height) const;

  struct Picture {
    int width = 0;
    int height = 0;
    // Straight RGBA, row after row.
    std::vector<uint8_t> rgba;
  };
  // Page `index` drawn `width` pixels wide on white (narrower or shorter
  // when the caps above ask); false when the page cannot be drawn.
  bool Render(int index, int width, Picture* picture) const;

  // A box on a page in points, from the page's top left corner.
  struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
  };
  // A link of a page: to another page of the document (`target_page`, from
  // 0) or to a URL (`uri`, as the document wrote it); a link to nothing the
  // viewer can follow is left out.
  struct Link {
    Box box;
    int target_page = -1;
    std::string uri;
  };
  std::vector<Link> Links(int index) const;
  // The boxes of `text` on page `index`, case ignored, in reading order.
  std::vector<Box> Find(int index, const std::string& text) const;
  // The text of page `index` in reading order (UTF-8), with one box per
  // character; empty for a page without text or one poppler cannot read.
  struct PageText {
    std::string text;
    std::vector<Box> boxes;
  };
  PageText Text(int index) const;

 private:
  struct Handle;
  explicit PdfViewerDocument(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// Gives `context`, the main world of the viewer's own page, the document
// reader: `open(base64[, password])` answers `{pages, sizes}` (sizes in
// points) and keeps the document, or `{error: 'broken' | 'password'}`
// (locked, and the password given, if any, does not unlock it); `render(index,
// width)` answers `{width, height, pixels}` (an RGBA Uint8ClampedArray)
// or null; `links(index)` answers `[{box: [left, top, right, bottom],
// page} | {box, uri}]`, `find(index, text)` `[[left, top, right,
// bottom]]` and `text(index)` `{text, boxes}` (a Float64Array of four
// sides per character of `text`), in points from the page's top left.
void InstallPdfViewerDocument(v8::Local<v8::Context> context);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_PDF_VIEWER_DOCUMENT_H_
