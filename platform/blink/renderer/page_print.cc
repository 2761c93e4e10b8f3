/*
 * Lays markup out at the paper's content width, breaks it into pages and draws them with cairo,
 * into a PDF or a bitmap. PrintMarkupOf gets the markup from a document; the two printing
 * functions each build a PrintLayout from it, which lays out and breaks once in its constructor
 * and can then draw its pages in any order. Layout works in CSS pixels, the paper and its margins
 * in points, so drawing scales between them. Page indices count from 0, while the numbers shown in
 * headers and footers count from 1.
 */
#include "platform/blink/renderer/page_print.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/gin/converter.h"

namespace blink {

namespace {

using print_to_pdf::PdfPrintResult;
using print_to_pdf::PrintPagesParams;

constexpr double kCssPixelsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;
// 96 / 72, so 540 points of paper are 720 CSS pixels.
constexpr double kCssPixelsPerPoint = kCssPixelsPerInch / kPointsPerInch;
// Past this many pages a document is refused rather than printed.
constexpr int kMaximumPages = 10000;

// One page: the document offsets [top, bottom) it shows.
struct PageSlice {
  int top = 0;
  int bottom = 0;
};

// Breaks a document of `height` into pages of `page_height`: forced
// breaks first, else the lowest offset above the page's end that cuts no
// leaf box; a box taller than a page is cut.
std::vector<PageSlice> BreakPages(const PageLayout& layout,
                                  int height,
                                  int page_height) {
  // `page_height` must be positive or the pages would not advance; PrintLayout keeps it at 1 or
  // more.
  std::vector<std::pair<int, int>> spans = layout.LeafSpans();
  std::vector<int> forced = layout.ForcedBreaks();
  // The search below takes the first break inside the page, which is the nearest one only in
  // sorted order.
  std::sort(forced.begin(), forced.end());
  std::vector<PageSlice> pages;
  int top = 0;
  // An empty document still gets one page.
  height = std::max(height, 1);
  bool after_forced = false;
  while (top < height && static_cast<int>(pages.size()) < kMaximumPages) {
    // A forced break after the last box starts no empty page.
    if (after_forced && std::none_of(spans.begin(), spans.end(),
                                     [top](const std::pair<int, int>& span) {
                                       return span.second > top;
                                     })) {
      break;
    }
    int end = top + page_height;
    after_forced = false;
    for (int at : forced) {
      // A break exactly at the page's top is passed over, since it would end the page with nothing
      // on it.
      if (at > top && at < end) {
        end = at;
        after_forced = true;
        break;
      }
    }
    if (end < height) {
      int cut = end;
      // Move the cut above every box it would split, as long as the page
      // keeps something.
      bool moved = true;
      // Moving the cut above one box can make it split another, so the pass repeats until nothing
      // moves. With pages of 100 and spans 80 to 95 and 90 to 110, the first pass moves the cut
      // from 100 to 90, the second from 90 to 80. It ends because the cut only goes up and stays
      // below the page's top edge.
      while (moved) {
        moved = false;
        for (const auto& [from, to] : spans) {
          // Boxes that start at the page's top or are taller than a page are left to be cut, as
          // moving the cut could not keep them whole.
          if (from < cut && to > cut && from > top &&
              to - from <= page_height) {
            cut = from;
            moved = true;
          }
        }
      }
      end = cut > top ? cut : end;
    }
    // Each slice starts where the one before ended, so the pages leave no gap and repeat nothing;
    // the last may reach past the document's end.
    pages.push_back({top, std::min(end, std::max(height, end))});
    top = end;
  }
  if (pages.empty()) {
    pages.push_back({0, page_height});
  }
  return pages;
}

// The title and URL are put into markup, where their special characters would otherwise be parsed.
// It is one pass over the input, so the ampersands it adds are not escaped again.
std::string EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Whether the class attribute value `classes` lists `name`.
bool HasClass(const std::string& classes, const std::string& name) {
  size_t at = 0;
  while (at < classes.size()) {
    while (at < classes.size() && classes[at] == ' ') {
      ++at;
    }
    size_t end = classes.find(' ', at);
    if (end == std::string::npos) {
      end = classes.size();
    }
    // Whole names are compared: "title" is found in "big title" but not in "subtitle". Only a
    // space separates names here.
    if (classes.compare(at, end - at, name) == 0) {
      return true;
    }
    at = end;
  }
  return false;
}

// The template with each element of the classes date, title, url,
// pageNumber and totalPages given its value as text.
std::string FillTemplate(const std::string& markup,
                         const PrintedPageInfo& info,
                         int page_number,
                         int total_pages) {
  const std::pair<const char*, std::string> values[] = {
      {"date", info.date},
      {"title", info.title},
      {"url", info.url},
      {"pageNumber", std::to_string(page_number)},
      {"totalPages", std::to_string(total_pages)},
  };
  std::string out;
  // `at` marks how much of the template has been copied. The search is for the text of the
  // attribute, without parsing the markup, and a value is put right after the opening tag, before
  // whatever the element already holds.
  size_t at = 0;
  while (true) {
    size_t found = markup.find("class=", at);
    if (found == std::string::npos) {
      break;
    }
    // "class=" has six characters, so this is the place of the opening quote.
    size_t quote = found + 6;
    if (quote >= markup.size() ||
        (markup[quote] != '"' && markup[quote] != '\'')) {
      // An unquoted value is not read: the text so far is copied and the search goes on behind it.
      out.append(markup, at, quote - at);
      at = quote;
      continue;
    }
    const size_t close = markup.find(markup[quote], quote + 1);
    // The tag's end is looked for after the closing quote, so a > within the class value does not
    // count. If either is missing, the loop stops and the rest is copied unchanged.
    const size_t tag_end =
        close == std::string::npos ? close : markup.find('>', close);
    if (tag_end == std::string::npos) {
      break;
    }
    const std::string classes = markup.substr(quote + 1, close - quote - 1);
    out.append(markup, at, tag_end + 1 - at);
    // An element that lists several of the names gets each value, in the order of this table.
    for (const auto& [name, value] : values) {
      if (HasClass(classes, name)) {
        out += EscapeText(value);
      }
    }
    at = tag_end + 1;
  }
  out.append(markup, at, std::string::npos);
  return out;
}

// A string attribute of a cairo tag, quoted as cairo reads one.
std::string TagString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // A quote or backslash in the text would otherwise end or alter the quoted string; it's
    // becomes 'it\'s'.
    if (c == '\'' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out + "'";
}

cairo_status_t AppendBytes(void* closure,
                           const unsigned char* data,
                           unsigned int length) {
  // `closure` is the string given when the surface was made; it must live until the surface is
  // finished.
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One laid-out print: the page document at the content width and its
// pages.
class PrintLayout {
 public:
  PrintLayout(const std::string& markup,
              const PrintPagesParams& params,
              const PrintedPageInfo& info,
              PageLayout::ImageSource images)
      : params_(params), info_(info), images_(std::move(images)) {
    // CSS pixels of the content box: points to pixels, over the scale.
    width_ = std::max(
        1, static_cast<int>(std::floor(params.content_width() *
                                       kCssPixelsPerPoint / params.scale)));
    page_height_ = std::max(
        1, static_cast<int>(std::floor(params.content_height() *
                                       kCssPixelsPerPoint / params.scale)));
    // Copied, not moved, because DrawMargin gives the same source to its own layouts.
    layout_.set_image_source(images_);
    layout_.set_paint_backgrounds(params.print_background);
    layout_.Lay(markup, width_, page_height_);
    // Needs the boxes that Lay has just placed.
    pages_ = BreakPages(layout_, layout_.document_height(), page_height_);
  }

  int page_count() const { return static_cast<int>(pages_.size()); }
  const std::vector<PageLayout::Mark> marks() const { return layout_.Marks(); }

  // Draws page `page` on `cr`, whose transform maps points of the paper;
  // `number` and `total` are what its header and footer show.
  void DrawPage(cairo_t* cr, int page, int number, int total) const {
    // `page` must be within page_count(); it is not checked here.
    const PageSlice& slice = pages_[static_cast<size_t>(page)];
    // Points per CSS pixel, 0.75 at scale 1.
    const double factor = params_.scale / kCssPixelsPerPoint;
    cairo_save(cr);
    cairo_translate(cr, params_.margin_left, params_.margin_top);
    cairo_rectangle(cr, 0, 0, params_.content_width(),
                    params_.content_height());
    cairo_clip(cr);
    cairo_scale(cr, factor, factor);
    // In the scaled space, so the offset is in CSS pixels; it brings the slice's top to the
    // margin's corner.
    cairo_translate(cr, 0, -slice.top);
    cairo_rectangle(cr, 0, slice.top, width_, slice.bottom - slice.top);
    // A page cut early is shorter than the content box. Without this second clip, a page of 100
    // pixels cut at 80 would also show the strip from 80 to 100 that opens the next page.
    cairo_clip(cr);
    layout_.DrawOn(cr, gfx::Rect(0, slice.top, width_,
                                 std::max(1, slice.bottom - slice.top)));
    // Back to paper points before the margins are drawn.
    cairo_restore(cr);
    if (params_.display_header_footer) {
      DrawMargin(cr, params_.header_template, 0, params_.margin_top, number,
                 total);
      DrawMargin(cr, params_.footer_template,
                 params_.paper_height - params_.margin_bottom,
                 params_.margin_bottom, number, total);
    }
  }

  // Where a document box shows on page `page`, in points of the paper;
  // empty when it does not.
  bool PlaceOnPage(const gfx::Rect& box, int page, double* rect) const {
    const PageSlice& slice = pages_[static_cast<size_t>(page)];
    // A box across a page break is trimmed to the part on this page, so it has a rectangle on each
    // page it touches. At scale 1 with margins of 36 points and a slice from 960 to 1920, a box
    // from 900 to 1000 keeps 960 to 1000 and lands at y 36 with a height of 30 points. `rect` is
    // left untouched on false.
    const int top = std::max(box.y(), slice.top);
    const int bottom = std::min(box.bottom(), slice.bottom);
    if (bottom <= top || box.width() <= 0) {
      return false;
    }
    const double factor = params_.scale / kCssPixelsPerPoint;
    rect[0] = params_.margin_left + box.x() * factor;
    rect[1] = params_.margin_top + (top - slice.top) * factor;
    rect[2] = box.width() * factor;
    rect[3] = (bottom - top) * factor;
    return true;
  }

  int PageOf(const gfx::Rect& box) const {
    // Goes by the box's top edge alone, so a box belongs to one page even when it runs over to the
    // next; -1 when no page holds that edge.
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (box.y() >= pages_[i].top && box.y() < pages_[i].bottom) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

 private:
  // A header or footer template laid out across the paper's width in its
  // margin, at `top` points, `height` points tall.
  void DrawMargin(cairo_t* cr,
                  const std::string& markup,
                  double top,
                  double height,
                  int number,
                  int total) const {
    // Written as a negation so that a height that is not a number is refused too.
    if (markup.empty() || !(height > 0)) {
      return;
    }
    const int width =
        static_cast<int>(std::floor(params_.paper_width * kCssPixelsPerPoint));
    const int tall = static_cast<int>(std::ceil(height * kCssPixelsPerPoint));
    // Laid out anew for each page because the page number in the text changes. The print scale
    // does not apply: margins use the plain ratio of pixels to points.
    PageLayout margin;
    margin.set_image_source(images_);
    margin.set_paint_backgrounds(params_.print_background);
    margin.Lay(FillTemplate(markup, info_, number, total), width, tall);
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    cairo_rectangle(cr, 0, 0, params_.paper_width, height);
    cairo_clip(cr);
    cairo_scale(cr, 1 / kCssPixelsPerPoint, 1 / kCssPixelsPerPoint);
    margin.DrawOn(cr, gfx::Rect(0, 0, width, tall));
    cairo_restore(cr);
  }

  const PrintPagesParams params_;
  const PrintedPageInfo info_;
  PageLayout::ImageSource images_;
  PageLayout layout_;
  int width_ = 1;
  int page_height_ = 1;
  std::vector<PageSlice> pages_;
};

}  // namespace

int PrintMarkupToPdf(const std::string& markup,
                     const PrintPagesParams& params,
                     const PrintedPageInfo& info,
                     PageLayout::ImageSource images,
                     std::string* pdf) {
  // Checked before the layout, which a malformed range makes pointless. `pdf` is written only when
  // the whole print succeeds.
  print_to_pdf::PageRanges ranges;
  if (!print_to_pdf::ParsePageRanges(params.page_ranges, &ranges)) {
    return static_cast<int>(PdfPrintResult::kPageRangeSyntaxError);
  }
  PrintLayout layout(markup, params, info, std::move(images));
  // BreakPages stops at the maximum, so a count equal to it may stand for a longer document; both
  // are refused.
  if (layout.page_count() >= kMaximumPages) {
    return static_cast<int>(PdfPrintResult::kPageCountExceeded);
  }
  std::vector<int> pages;
  if (!print_to_pdf::SelectPages(ranges, layout.page_count(), &pages) ||
      pages.empty()) {
    return static_cast<int>(PdfPrintResult::kPageRangeInvalid);
  }
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      &AppendBytes, &bytes, params.paper_width, params.paper_height);
  cairo_t* cr = cairo_create(surface);
  const std::vector<PageLayout::Mark> marks = layout.marks();
  // Counts the pages selected, not those of the document: printing two pages out of twenty numbers
  // them 1 of 2 and 2 of 2.
  const int total = static_cast<int>(pages.size());
  if (params.generate_tagged_pdf) {
    cairo_tag_begin(cr, "Document", "");
  }
  // The outline nests each heading under the nearest one of a higher
  // level before it.
  int outline_parents[7] = {CAIRO_PDF_OUTLINE_ROOT};
  for (int i = 0; i < total; ++i) {
    const int page = pages[static_cast<size_t>(i)];
    if (params.generate_tagged_pdf) {
      cairo_tag_begin(cr, "Part", "");
    }
    layout.DrawPage(cr, page, i + 1, total);
    if (params.generate_tagged_pdf) {
      cairo_tag_end(cr, "Part");
    }
    for (const PageLayout::Mark& mark : marks) {
      double rect[4];
      // Marks of level 0 are links with their target as text. Nothing is drawn between the tag's
      // begin and end, so the rectangle tells cairo where the link is.
      if (mark.level == 0 && layout.PlaceOnPage(mark.box, page, rect)) {
        char area[160];
        std::snprintf(area, sizeof(area), "rect=[%.2f %.2f %.2f %.2f] ",
                      rect[0], rect[1], rect[2], rect[3]);
        const std::string attributes =
            std::string(area) + "uri=" + TagString(mark.text);
        cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(cr, CAIRO_TAG_LINK);
      }
      // PageOf keeps a heading that crosses a break from entering the outline twice.
      if (mark.level > 0 && params.generate_document_outline &&
          layout.PageOf(mark.box) == page &&
          layout.PlaceOnPage(mark.box, page, rect)) {
        char target[96];
        // The target counts pages of the PDF, so it uses i + 1 and not the document's page index.
        std::snprintf(target, sizeof(target), "page=%d pos=[%.2f %.2f]", i + 1,
                      rect[0], rect[1]);
        int parent = CAIRO_PDF_OUTLINE_ROOT;
        // Walks up to the nearest level that has an entry: a level 3 heading straight after a
        // level 1 goes under the level 1.
        for (int level = mark.level - 1; level >= 1; --level) {
          if (outline_parents[level] != CAIRO_PDF_OUTLINE_ROOT) {
            parent = outline_parents[level];
            break;
          }
        }
        outline_parents[mark.level] = cairo_pdf_surface_add_outline(
            surface, parent, mark.text.c_str(), target,
            static_cast<cairo_pdf_outline_flags_t>(0));
        // A new heading closes the deeper ones before it; otherwise a later level 3 could nest
        // under a level 2 of an earlier section.
        for (int deeper = mark.level + 1; deeper <= 6; ++deeper) {
          outline_parents[deeper] = CAIRO_PDF_OUTLINE_ROOT;
        }
      }
    }
    cairo_show_page(cr);
  }
  if (params.generate_tagged_pdf) {
    cairo_tag_end(cr, "Document");
  }
  cairo_destroy(cr);
  // Finishing writes out the remaining bytes, so the status is read, and `bytes` used, only after
  // it.
  cairo_surface_finish(surface);
  const bool good = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!good) {
    return static_cast<int>(PdfPrintResult::kPrintFailure);
  }
  *pdf = std::move(bytes);
  return static_cast<int>(PdfPrintResult::kPrintSuccess);
}

bool RasterPrintedPage(const std::string& markup,
                       const PrintPagesParams& params,
                       const PrintedPageInfo& info,
                       PageLayout::ImageSource images,
                       int page,
                       double dpi,
                       SkBitmap* bitmap) {
  PrintLayout layout(markup, params, info, std::move(images));
  if (page < 0 || page >= layout.page_count() || !(dpi > 0)) {
    return false;
  }
  const double factor = dpi / kPointsPerInch;
  SkBitmap out;
  // The small subtraction keeps rounding noise from adding a pixel: 612 points at 96 dpi are 816
  // pixels, and a product a hair above that must not become 817.
  if (!out.tryAllocN32Pixels(
          static_cast<int>(std::ceil(params.paper_width * factor - 1e-6)),
          static_cast<int>(std::ceil(params.paper_height * factor - 1e-6)))) {
    return false;
  }
  // Cairo draws straight into the bitmap's memory, so `out` has to outlive the surface.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(out.getPixels()), CAIRO_FORMAT_ARGB32,
      out.width(), out.height(), static_cast<int>(out.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  // The paper is painted white first, and the page is drawn over it.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // DrawPage works in points, which this maps to pixels at `dpi`.
  cairo_scale(cr, factor, factor);
  // The total here is the whole document's page count, as no ranges are selected.
  layout.DrawPage(cr, page, page + 1, layout.page_count());
  cairo_destroy(cr);
  // Completes cairo's pending drawing in the shared pixels before they are handed out.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  *bitmap = out;
  return true;
}

// False when there is no document, when the script call throws, or when its result does not
// convert to a string.
bool PrintMarkupOf(PageDocument* document, std::string* markup) {
  if (!document) {
    return false;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // Painted: with the drawings and the scrolled containers' offsets.
  v8::Local<v8::Value> argv[] = {document->document(), v8::True(isolate)};
  v8::Local<v8::Value> value;
  return document->realm()->Call("layoutMarkup", 2, argv).ToLocal(&value) &&
         gin::ConvertFromV8(isolate, value, markup);
}

}  // namespace blink
