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
  let laidOutWidth = 0;
  function layOut() {
    const width = Math.max(1, document.documentElement.clientWidth -
      2 * kMargin);
    if (width === laidOutWidth) return;
    laidOutWidth = width;
    boxes.forEach((canvas, i) => {
      const [w, h] = opened.sizes[i] || [612, 792];
      const scale = Math.min(width / w, kMaxSide / h);
      canvas.style.width = `${Math.max(1, Math.round(w * scale))}px`;
      canvas.style.height = `${Math.max(1, Math.round(h * scale))}px`;
      delete canvas.dataset.drawn;
    });
  }
  function draw() {
    layOut();
    const reach = window.innerHeight;
    boxes.forEach((canvas, i) => {
      if (canvas.dataset.drawn) return;
      const box = canvas.getBoundingClientRect();
      if (box.bottom < -reach || box.top > 2 * reach) return;
      canvas.dataset.drawn = 'true';
      const picture = viewerDocument.render(i,
        box.width * (window.devicePixelRatio || 1));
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
         ".page{display:block;background:#fff;margin:12px auto}"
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
