#include "src/extensions/pdf_viewer_page.h"

#include "platform/base/base64.h"
#include "platform/base/strings/escape.h"
#include "platform/base/values.h"
#include "platform/extensions/browser/pdf_viewer_strings.h"

namespace vireo {

namespace {

// Draws the pages within a viewport's height of the visible ones, again
// when the viewer scrolls or changes width; a page keeps its box (the
// document's own proportions) until drawn.
constexpr char kViewerScript[] = R"((() => {
  const pages = document.getElementById('pages');
  const message = document.getElementById('message');
  const source = document.getElementById('document');
  const opened = viewerDocument.open(source.textContent);
  source.remove();
  if (opened.error) {
    message.textContent = opened.error === 'password'
      ? message.dataset.password : message.dataset.failed;
    return;
  }
  message.remove();
  pages.dataset.pageCount = String(opened.pages);
  const kMargin = 12;
  const kMaxSide = 8192;
  const boxes = [];
  for (let i = 0; i < opened.pages; i++) {
    const canvas = document.createElement('canvas');
    canvas.className = 'page';
    pages.append(canvas);
    boxes.push(canvas);
  }
  // Each page's box in CSS pixels, [top within #pages, width, height]:
  // kept here, since reading the boxes back lays the document out each
  // time.
  let laidOut = [];
  let laidOutWidth = 0;
  function layOut() {
    const width = Math.max(1, document.documentElement.clientWidth -
      2 * kMargin);
    if (width === laidOutWidth) return;
    laidOutWidth = width;
    let top = kMargin;
    laidOut = boxes.map((canvas, i) => {
      const [w, h] = opened.sizes[i] || [612, 792];
      const scale = Math.min(width / w, kMaxSide / h);
      const box = [top, Math.max(1, Math.round(w * scale)),
        Math.max(1, Math.round(h * scale))];
      canvas.style.width = `${box[1]}px`;
      canvas.style.height = `${box[2]}px`;
      delete canvas.dataset.drawn;
      top += box[2] + kMargin;
      return box;
    });
  }
  function draw() {
    layOut();
    const reach = window.innerHeight;
    const origin = pages.getBoundingClientRect().top;
    boxes.forEach((canvas, i) => {
      const [top, width, height] = laidOut[i];
      if (canvas.dataset.drawn || origin + top + height < -reach ||
          origin + top > 2 * reach) {
        return;
      }
      canvas.dataset.drawn = 'true';
      const picture = viewerDocument.render(i,
        width * (window.devicePixelRatio || 1));
      if (!picture) return;
      canvas.width = picture.width;
      canvas.height = picture.height;
      canvas.getContext('2d').putImageData(
        new ImageData(picture.pixels, picture.width, picture.height), 0, 0);
    });
  }
  window.addEventListener('scroll', draw);
  window.addEventListener('resize', draw);
  draw();
})();)";

std::string TextOf(const base::Value::Dict& texts, const char* key) {
  const std::string* text = texts.FindString(key);
  return text ? base::EscapeForHTMLAttribute(*text) : std::string();
}

}  // namespace

std::string PdfViewerPageHtml(const std::string& file_name,
                              const std::string& bytes) {
  base::Value::Dict texts;
  pdf_extension_util::AddStrings(
      pdf_extension_util::PdfViewerContext::kPdfViewer, &texts);
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
         base::EscapeForHTMLAttribute(file_name) +
         "</title><style>html,body{margin:0;background:#262626}"
         "#pages{padding-top:12px}"
         ".page{display:block;background:#fff;margin:0 auto 12px}"
         "#message{color:#fff;font:16px sans-serif;margin:24px;"
         "text-align:center}</style></head><body><p id=\"message\" "
         "data-failed=\"" +
         TextOf(texts, "pageLoadFailed") + "\" data-password=\"" +
         TextOf(texts, "passwordPrompt") + "\">" +
         TextOf(texts, "pageLoading") +
         "</p><div id=\"pages\"></div><script type=\"application/pdf\" "
         "id=\"document\">" +
         base::Base64Encode(bytes) + "</script><script>" + kViewerScript +
         "</script></body></html>";
}

}  // namespace vireo
