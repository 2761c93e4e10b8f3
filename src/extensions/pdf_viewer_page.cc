/*
 * Builds the whole viewer as one HTML string that carries the document as base64, so the page
 * loads nothing further. Its script runs as soon as it is parsed and opens the bytes through
 * `viewerDocument`, which must already be in the context by then. An unlocked document goes
 * straight to show(), while a locked one passes through askPassword(), which brings the toolbar
 * back before show() because the layout measures it. Scrolling, zooming, resizing and finding go
 * through draw(), which runs layOut() first so that the boxes in `laidOut` match the current zoom
 * and width. The reader answers in points, and place() scales them to pixels.
 */
#include "src/extensions/pdf_viewer_page.h"

#include "platform/base/base64.h"
#include "platform/base/strings/escape.h"
#include "platform/base/values.h"
#include "platform/extensions/browser/pdf_viewer_strings.h"

namespace vireo {

namespace {

// Draws the pages within a viewport's height of the visible ones, again
// when the viewer scrolls, zooms or changes width; a page keeps its box (the
// document's own proportions) until drawn. The toolbar shows the page at
// the viewport's top third and the zoom, which fits each page to the
// viewer's width (the start), to its width and height, or steps through
// the zoom factors (1 is the document's own size, 72 points an inch of 96
// pixels). Links go to their page, or open a web or mail address; matches
// of the find box are marked and shown one after the other.
constexpr char kViewerScript[] = R"((() => {
  const pages = document.getElementById('pages');
  const message = document.getElementById('message');
  const source = document.getElementById('document');
  const toolbar = document.getElementById('toolbar');
  const pageNumber = document.getElementById('page-number');
  const zoomText = document.getElementById('zoom-level');
  const findBox = document.getElementById('find');
  const findCount = document.getElementById('find-count');
  const opened = viewerDocument.open(source.textContent);
  if (opened.error === 'password') {
    askPassword(source.textContent);
  } else if (opened.error) {
    toolbar.remove();
    message.textContent = message.dataset.failed;
  } else {
    show(opened);
  }
  source.remove();

  // A locked document: a password field until a password opens it. What
  // was typed goes with its field after each try and is kept nowhere.
  function askPassword(bytes) {
    toolbar.style.display = 'none';
    message.textContent = message.dataset.password;
    const form = document.createElement('form');
    form.id = 'password-form';
    // A new field for each try: an old one's undo steps would hold what
    // was typed.
    const newField = () => {
      const input = document.createElement('input');
      input.type = 'password';
      input.id = 'password';
      input.autocomplete = 'off';
      return input;
    };
    let field = newField();
    const submit = document.createElement('button');
    submit.type = 'submit';
    submit.textContent = message.dataset.passwordSubmit;
    form.append(field, submit);
    message.after(form);
    field.focus();
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const tried = viewerDocument.open(bytes, field.value);
      const used = field;
      field = newField();
      used.replaceWith(field);
      field.focus();
      if (tried.error) {
        message.textContent = tried.error === 'password'
          ? message.dataset.passwordInvalid : message.dataset.failed;
        return;
      }
      bytes = null;
      form.remove();
      toolbar.style.display = '';
      show(tried);
    });
  }

  function show(opened) {
    message.remove();
    pages.dataset.pageCount = String(opened.pages);
    document.getElementById('page-count').textContent = String(opened.pages);
    const kMargin = 12;
    const kMaxSide = 8192;
    const kPixelsPerPoint = 96 / 72;
    const kZoomFactors = [0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1, 1.1,
      1.25, 1.5, 1.75, 2, 2.5, 3, 4];
    const kEpsilon = 0.001;
    const kOpenedSchemes = ['http:', 'https:', 'mailto:'];
    // 'width', 'page' or a factor.
    let zoom = 'width';
    const boxes = [];
    const canvases = [];
    for (let i = 0; i < opened.pages; i++) {
      const box = document.createElement('div');
      box.className = 'page-box';
      const canvas = document.createElement('canvas');
      canvas.className = 'page';
      box.append(canvas);
      pages.append(box);
      boxes.push(box);
      canvases.push(canvas);
    }
    const sizeOf = (i) => opened.sizes[i] || [612, 792];
    // Each page's box in CSS pixels, [top within #pages, width, height,
    // pixels per point]: kept here, since reading the boxes back lays the
    // document out each time.
    let laidOut = [];
    let laidOutFor = '';
    function scaleOf(i, width, height) {
      const [w, h] = sizeOf(i);
      let scale = typeof zoom === 'number' ? zoom * kPixelsPerPoint
        : zoom === 'page' ? Math.min(width / w, height / h) : width / w;
      return Math.min(scale, kMaxSide / w, kMaxSide / h);
    }
    function origin() {
      return pages.getBoundingClientRect().top;
    }
    // The page at the viewport's top third, and how far down it that is.
    function currentPlace() {
      const at = window.innerHeight / 3 - origin();
      let index = laidOut.findIndex(([top, , height]) =>
        at < top + height + kMargin);
      if (index < 0) index = laidOut.length - 1;
      const [top, , height] = laidOut[index] || [0, 0, 1];
      return [Math.max(0, index), Math.min(1, Math.max(0, (at - top) / height))];
    }
    function layOut() {
      const width = Math.max(1, document.documentElement.clientWidth -
        2 * kMargin);
      const height = Math.max(1, window.innerHeight - toolbar.offsetHeight -
        2 * kMargin);
      const key = `${width} ${height} ${zoom}`;
      if (key === laidOutFor) return false;
      const place = laidOut.length ? currentPlace() : null;
      laidOutFor = key;
      let top = kMargin;
      laidOut = boxes.map((box, i) => {
        const [w, h] = sizeOf(i);
        const scale = scaleOf(i, width, height);
        const size = [top, Math.max(1, Math.round(w * scale)),
          Math.max(1, Math.round(h * scale)), scale];
        for (const element of [box, canvases[i]]) {
          element.style.width = `${size[1]}px`;
          element.style.height = `${size[2]}px`;
        }
        delete canvases[i].dataset.drawn;
        top += size[2] + kMargin;
        return size;
      });
      for (const item of document.querySelectorAll('.link, .match')) {
        item.remove();
      }
      if (place) {
        const [index, fraction] = place;
        window.scrollTo(window.scrollX, laidOut[index][0] +
          fraction * laidOut[index][2] - window.innerHeight / 3 +
          origin() + window.scrollY);
      }
      showZoom();
      if (found.length) markFound();
      markSelection();
      return true;
    }
    function place(element, box, [left, top, right, bottom], scale) {
      element.style.left = `${left * scale}px`;
      element.style.top = `${top * scale}px`;
      element.style.width = `${Math.max(1, (right - left) * scale)}px`;
      element.style.height = `${Math.max(1, (bottom - top) * scale)}px`;
      box.append(element);
    }
    function addLinks(i) {
      for (const link of viewerDocument.links(i)) {
        const anchor = document.createElement('a');
        anchor.className = 'link';
        if (link.page !== undefined) {
          anchor.href = `#page=${link.page + 1}`;
          anchor.dataset.page = String(link.page + 1);
        } else {
          let url = null;
          try {
            url = new URL(link.uri);
          } catch (error) {}
          // Nothing but the web and mail: a document's script or file
          // address is no link.
          if (!url || !kOpenedSchemes.includes(url.protocol)) continue;
          anchor.href = url.href;
        }
        place(anchor, boxes[i], link.box, laidOut[i][3]);
      }
    }
    function draw() {
      layOut();
      const reach = window.innerHeight;
      const top0 = origin();
      canvases.forEach((canvas, i) => {
        const [top, width, height] = laidOut[i];
        if (canvas.dataset.drawn || top0 + top + height < -reach ||
            top0 + top > 2 * reach) {
          return;
        }
        canvas.dataset.drawn = 'true';
        addLinks(i);
        const picture = viewerDocument.render(i,
          width * (window.devicePixelRatio || 1));
        if (!picture) return;
        canvas.width = picture.width;
        canvas.height = picture.height;
        canvas.getContext('2d').putImageData(
          new ImageData(picture.pixels, picture.width, picture.height), 0, 0);
      });
      showPage();
    }
    function showPage() {
      pageNumber.value = String(currentPlace()[0] + 1);
      pageNumber.setAttribute('value', pageNumber.value);
    }
    function goToPage(number) {
      layOut();
      const index = Math.min(opened.pages, Math.max(1, Math.trunc(number))) - 1;
      window.scrollTo(window.scrollX, laidOut[index][0] + origin() +
        window.scrollY - toolbar.offsetHeight);
      draw();
    }
    // The factor the first page visible is shown at.
    function shownFactor() {
      return laidOut[currentPlace()[0]][3] / kPixelsPerPoint;
    }
    function showZoom() {
      zoomText.textContent = `${Math.round(shownFactor() * 100)}%`;
      toolbar.dataset.zoom = String(zoom);
    }
    function stepZoom(direction) {
      const factor = shownFactor();
      const next = direction > 0
        ? kZoomFactors.find((entry) => entry > factor + kEpsilon)
        : kZoomFactors.findLast((entry) => entry < factor - kEpsilon);
      if (next !== undefined) {
        zoom = next;
        draw();
      }
    }
    // Draws the selection's boxes again (a new layout moves the pages).
    let markSelection = () => {};
    let found = [];
    let foundAt = -1;
    let foundText = '';
    function markFound() {
      for (const item of document.querySelectorAll('.match')) item.remove();
      found.forEach(([i, box], n) => {
        const mark = document.createElement('div');
        mark.className = n === foundAt ? 'match current' : 'match';
        place(mark, boxes[i], box, laidOut[i][3]);
      });
    }
    function find(text, direction) {
      if (text !== foundText) {
        foundText = text;
        found = [];
        // The first match forwards, the last one backwards.
        foundAt = direction > 0 ? -1 : 0;
        for (let i = 0; text && i < opened.pages; i++) {
          for (const box of viewerDocument.find(i, text)) found.push([i, box]);
        }
      }
      if (found.length) {
        foundAt = (foundAt + direction + found.length) % found.length;
        const [i, box] = found[foundAt];
        layOut();
        window.scrollTo(window.scrollX, laidOut[i][0] + box[1] * laidOut[i][3] +
          origin() + window.scrollY - window.innerHeight / 3);
      }
      findCount.textContent = found.length
        ? `${foundAt + 1}/${found.length}` : text ? '0/0' : '';
      markFound();
      draw();
    }
    pages.addEventListener('click', (event) => {
      const anchor = event.target.closest && event.target.closest('a.link');
      if (!anchor) return;
      event.preventDefault();
      if (anchor.dataset.page) {
        goToPage(Number(anchor.dataset.page));
      } else {
        window.open(anchor.href, '_blank', 'noopener');
      }
    });
    pageNumber.addEventListener('change', () => {
      const number = Number(pageNumber.value);
      if (Number.isFinite(number) && number >= 1) goToPage(number);
      else showPage();
    });
    document.getElementById('zoom-in').addEventListener('click',
      () => stepZoom(1));
    document.getElementById('zoom-out').addEventListener('click',
      () => stepZoom(-1));
    document.getElementById('fit').addEventListener('click', () => {
      zoom = zoom === 'width' ? 'page' : 'width';
      draw();
    });
    findBox.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') find(findBox.value, event.shiftKey ? -1 : 1);
    });
    window.addEventListener('scroll', draw);
    window.addEventListener('resize', draw);
    addSelection();
    draw();

    // Text selection: a drag over the pages selects their text from the
    // press to the pointer, Ctrl+A all of it; copying puts it on the
    // clipboard. Each page's characters and boxes are read when first needed.
    function addSelection() {
      const texts = [];
      const textOf = (i) => {
        if (!texts[i]) {
          const { text, boxes } = viewerDocument.text(i);
          texts[i] = { chars: Array.from(text), boxes };
        }
        return texts[i];
      };
      // [page, offset] ends, in either order, or null.
      let anchor = null;
      let focus = null;
      let dragging = false;
      const before = ([p, o], [q, r]) => p < q || (p === q && o < r);
      // The caret place nearest the point: on the line under it (else the
      // nearest line), before or after the character under it.
      function placeAt(x, y) {
        layOut();
        const top0 = origin();
        let i = laidOut.findIndex(([top, , height]) =>
          y < top0 + top + height + kMargin / 2);
        if (i < 0) i = laidOut.length - 1;
        const [top, width, , scale] = laidOut[i];
        const left = boxes[i].getBoundingClientRect().left;
        const px = (x - left) / scale;
        const py = (y - top0 - top) / scale;
        const { chars, boxes: sides } = textOf(i);
        let best = -1;
        let bestLine = Infinity;
        let bestAcross = Infinity;
        for (let c = 0; c < chars.length; c++) {
          const l = sides[4 * c], t = sides[4 * c + 1];
          const r = sides[4 * c + 2], b = sides[4 * c + 3];
          if (r <= l && chars[c] !== ' ') continue;
          const line = py < t ? t - py : py > b ? py - b : 0;
          const across = px < l ? l - px : px > r ? px - r : 0;
          if (line < bestLine || (line === bestLine && across < bestAcross)) {
            best = c;
            bestLine = line;
            bestAcross = across;
          }
        }
        if (best < 0) return [i, 0];
        const middle = (sides[4 * best] + sides[4 * best + 2]) / 2;
        return [i, px > middle ? best + 1 : best];
      }
      function selected() {
        if (!anchor || !focus) return '';
        const [from, to] = before(focus, anchor) ? [focus, anchor]
          : [anchor, focus];
        const parts = [];
        for (let i = from[0]; i <= to[0]; i++) {
          const { chars } = textOf(i);
          parts.push(chars.slice(i === from[0] ? from[1] : 0,
            i === to[0] ? to[1] : chars.length).join(''));
        }
        return parts.join('\n');
      }
      function mark() {
        for (const item of document.querySelectorAll('.selection')) {
          item.remove();
        }
        if (!anchor || !focus) return;
        const [from, to] = before(focus, anchor) ? [focus, anchor]
          : [anchor, focus];
        for (let i = from[0]; i <= to[0]; i++) {
          const { chars, boxes: sides } = textOf(i);
          const end = i === to[0] ? to[1] : chars.length;
          let run = null;
          const flush = () => {
            if (!run) return;
            const box = document.createElement('div');
            box.className = 'selection';
            place(box, boxes[i], run, laidOut[i][3]);
            run = null;
          };
          for (let c = i === from[0] ? from[1] : 0; c < end; c++) {
            const side = [sides[4 * c], sides[4 * c + 1], sides[4 * c + 2],
              sides[4 * c + 3]];
            if (side[2] <= side[0]) continue;
            // Characters of one line join into one box.
            if (run && Math.abs(run[1] - side[1]) < 1 &&
                Math.abs(run[3] - side[3]) < 1) {
              run[2] = Math.max(run[2], side[2]);
              continue;
            }
            flush();
            run = side;
          }
          flush();
        }
        pages.dataset.selection = selected();
      }
      function selectAll() {
        const last = opened.pages - 1;
        anchor = [0, 0];
        focus = [last, textOf(last).chars.length];
        mark();
      }
      pages.addEventListener('mousedown', (event) => {
        if (event.button !== 0 ||
            (event.target.closest && event.target.closest('a.link'))) {
          return;
        }
        event.preventDefault();
        anchor = focus = placeAt(event.clientX, event.clientY);
        dragging = true;
        mark();
      });
      document.addEventListener('mousemove', (event) => {
        if (!dragging) return;
        focus = placeAt(event.clientX, event.clientY);
        mark();
      });
      document.addEventListener('mouseup', (event) => {
        if (!dragging) return;
        dragging = false;
        focus = placeAt(event.clientX, event.clientY);
        mark();
      });
      const inField = (event) => event.target && event.target.closest &&
        event.target.closest('input');
      document.addEventListener('keydown', (event) => {
        if (!(event.ctrlKey || event.metaKey) || inField(event)) return;
        const key = String(event.key).toLowerCase();
        if (key === 'a') {
          event.preventDefault();
          selectAll();
        } else if (key === 'c' && selected()) {
          event.preventDefault();
          document.execCommand('copy');
        }
      });
      document.addEventListener('copy', (event) => {
        const text = selected();
        if (!text || inField(event) || !event.clipboardData) return;
        event.clipboardData.setData('text/plain', text);
        event.preventDefault();
      });
      markSelection = mark;
    }
  }
})();)";

// Fetches one interface text by its key, ready to be pasted into the page's markup. Escaping
// happens here, so callers join the result as it is; escaping it a second time would show the
// entities themselves to the reader. The same form serves in both places the page uses it, inside
// a double-quoted attribute and as the content of the message paragraph, because HTML decodes
// character references in both.
std::string TextOf(const base::Value::Dict& texts, const char* key) {
  // Null when the dictionary has no string under `key`, so the pointer has to be tested before it
  // is followed. It is a borrowed pointer, good only as long as `texts` stays alive and unchanged,
  // which is why the function hands back a string of its own.
  const std::string* text = texts.FindString(key);
  // A text holding a double quote would otherwise end its attribute early: with `File "a" failed`
  // in data-failed, the script would read only `File ` and the rest would be parsed as further
  // attributes. A text that is not found becomes an empty string, so the attribute is still
  // written and the page keeps its shape, only without words at that place.
  return text ? base::EscapeForHTMLAttribute(*text) : std::string();
}

}  // namespace

// Returns the page complete, with styles, toolbar, message, document and script in one string. The
// bytes are not parsed here: a broken or locked document still gives a page, and it is the script
// that finds out and shows the matching message. `bytes` may hold any binary data, zero bytes and
// markup included, since base64 turns it into letters, digits, `+`, `/` and `=`. No `<` can appear
// among these, so the data cannot close its script element. The encoding makes 4 characters of
// every 3 bytes, so a document of 3,000,000 bytes adds 4,000,000 characters to the result.
std::string PdfViewerPageHtml(const std::string& file_name,
                              const std::string& bytes) {
  // The messages travel to the script as data attributes of the message paragraph. The browser
  // turns hyphens into capitals when it offers these as `dataset`: `passwordInvalid` is written as
  // data-password-invalid and read back as `message.dataset.passwordInvalid`, and `pageLoadFailed`
  // is written as data-failed and read as `message.dataset.failed`. Changing an attribute's name
  // here therefore needs the same change in the script.
  base::Value::Dict texts;
  // Has to come before the page is put together, as TextOf() reads the dictionary while the string
  // is being joined. The keys passed to TextOf() below must be among those added for this context:
  // a misspelled one raises no error and only leaves a blank message or button. `pageLoading` is
  // the one text that is the paragraph's own content; it stands there until the script replaces it
  // with a failure or password message, or show() removes the paragraph.
  pdf_extension_util::AddStrings(
      pdf_extension_util::PdfViewerContext::kPdfViewer, &texts);
  // The order and the numbers matter. The viewer script comes last, since it looks up its elements
  // at once and would get null for one not parsed yet. The document's script element has a type
  // that is no script type, so the browser keeps it as text and does not run it. The 12px above
  // and between pages equals the script's `kMargin`: two pages 100 pixels high start at 12 and
  // 124, in the styles as in `laidOut`. The body's 32px padding equals the fixed toolbar's height,
  // and `.page-box` is relative so that links, matches and selections are placed from their page's
  // corner.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
         base::EscapeForHTMLAttribute(file_name) +
         "</title><style>html,body{margin:0;background:#262626}"
         "body{padding-top:32px}"
         "#toolbar{position:fixed;top:0;left:0;right:0;z-index:1;height:32px;"
         "padding:0 12px;background:#323639;color:#fff;"
         "font:13px/32px sans-serif;white-space:nowrap}"
         "#toolbar>*{margin-right:8px;vertical-align:middle}"
         "#toolbar input{width:4em}#toolbar #find{width:12em}"
         "#pages{padding-top:12px}"
         ".page-box{position:relative;margin:0 auto 12px}"
         ".page{display:block;background:#fff}"
         ".link,.match{position:absolute}"
         ".match{background:rgba(255,200,0,.4)}"
         ".match.current{background:rgba(255,120,0,.6)}"
         ".selection{position:absolute;background:rgba(60,120,255,.35)}"
         "#password-form{text-align:center}"
         "#message{color:#fff;font:16px sans-serif;margin:24px;"
         "text-align:center}</style></head><body><div id=\"toolbar\">"
         "<input id=\"page-number\" value=\"1\"> / <span id=\"page-count\">"
         "</span><button id=\"zoom-out\">-</button><span id=\"zoom-level\">"
         "</span><button id=\"zoom-in\">+</button><button id=\"fit\">"
         "&#8596;</button><input id=\"find\" type=\"search\"><span "
         "id=\"find-count\"></span></div><p id=\"message\" "
         "data-failed=\"" +
         TextOf(texts, "pageLoadFailed") + "\" data-password=\"" +
         TextOf(texts, "passwordPrompt") + "\" data-password-submit=\"" +
         TextOf(texts, "passwordSubmit") + "\" data-password-invalid=\"" +
         TextOf(texts, "passwordInvalid") + "\">" +
         TextOf(texts, "pageLoading") +
         "</p><div id=\"pages\"></div><script type=\"application/pdf\" "
         "id=\"document\">" +
         base::Base64Encode(bytes) + "</script><script>" + kViewerScript +
         "</script></body></html>";
}

}  // namespace vireo
