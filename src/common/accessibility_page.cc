/*
 * Holds the accessibility page as three fixed texts and hands them out as views. Once the document
 * is parsed, the script fetches `current-data.json`, keeps it in `state`, fills the three lists
 * and only then sets `data-loaded` on the body. Its requests go through `webui.send` as a message
 * name and an argument list. Results passed to `onTreeText` and `onEvents` are collected in
 * `state`, and `onTreeText` also shows the tree, or the error when there is no tree.
 */
#include "src/common/accessibility_page.h"

namespace vireo {
namespace {

// The script finds its targets by the ids `modes`, `windows`, `pages` and `tree`, so an id renamed
// here must be renamed there. Both scripts run while the head is parsed, before the lists exist,
// which is why the loading waits for `DOMContentLoaded`.
constexpr char kHtml[] = R"(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>Accessibility</title>
<link rel="stylesheet" href="accessibility.css">
<script src="strings.js"></script>
<script src="accessibility.js"></script>
</head>
<body>
<h1>Accessibility</h1>
<section><h2>Modes</h2><ul id="modes"></ul></section>
<section><h2>Windows</h2><ul id="windows"></ul></section>
<section><h2>Pages</h2><ul id="pages"></ul></section>
<pre id="tree"></pre>
</body>
</html>
)";

// The page fetches its data document, lists what it holds and asks the
// browser for trees. Titles arrive escaped: they are set as markup.
constexpr char kScript[] = R"('use strict';
window.accessibility = (() => {
  const state = {data: null, answers: [], events: []};
  const item = (list, html) => {
    const entry = document.createElement('li');
    entry.innerHTML = html;
    document.getElementById(list).appendChild(entry);
    return entry;
  };
  const render = () => {
    const data = state.data;
    for (const name of ['nativeAPIs', 'webContents', 'inlineTextBoxes',
                        'extendedProperties', 'screenReader', 'html',
                        'pdfPrinting']) {
      item('modes', name + ': ' + (data[name] ? 'on' : 'off'));
    }
    for (const window of data.windows) {
      item('windows', window.title).dataset.id = window.id;
    }
    for (const page of data.pages) {
      const icon = page.faviconUrl ?
        '<img class="icon" alt="" src="' + page.faviconUrl + '">' : '';
      item('pages', icon + page.title).dataset.url = page.url;
    }
  };
  return {
    state,
    async load() {
      const response = await fetch('current-data.json');
      state.data = await response.json();
      render();
      document.body.dataset.loaded = 'true';
    },
    requestWindowTree(id, requestType, allow, allowEmpty, deny) {
      webui.send('requestViewTreeText', [{
        requestType: requestType || 'showOrRefreshTree',
        filterAllowed: allow || '',
        filterAllowedEmpty: allowEmpty || '',
        filterDenied: deny || '',
        id,
      }]);
    },
    requestPageTree(processId, routingId, requestType, allow, allowEmpty,
                    deny) {
      webui.send('requestWebContentsTreeText', [{
        requestType: requestType || 'showOrRefreshTree',
        filterAllowed: allow || '',
        filterAllowedEmpty: allowEmpty || '',
        filterDenied: deny || '',
        processId,
        routingId,
      }]);
    },
    setProcessFlag(flag, on) { webui.send('setGlobalMode', [flag, on]); },
    togglePageMode(processId, routingId, flag, on) {
      webui.send('togglePageTreeModes', [processId, routingId, flag, on]);
    },
    setApiType(type) { webui.send('setApiTypeValue', [type]); },
    onTreeText(requestType, result) {
      state.answers.push({requestType, result});
      document.getElementById('tree').textContent =
          result.tree !== undefined ? result.tree : result.error;
    },
    onEvents(result) { state.events.push(result); },
  };
})();
document.addEventListener('DOMContentLoaded', () => window.accessibility.load());
)";

// The script gives favicon images the `icon` class; the fixed 16 pixels keep larger icons from
// stretching their rows.
constexpr char kStyle[] = R"(body { font-family: sans-serif; margin: 1em; }
pre { border: 1px solid #888; padding: 0.5em; }
img.icon { width: 16px; height: 16px; margin-right: 0.3em; }
)";

}  // namespace

// The view points into a static array and stays valid for the whole run. Its length is found from
// the terminator, so the text can't contain a null character. The same holds for the script and
// the style sheet.
std::string_view AccessibilityPageHtml() {
  return kHtml;
}

std::string_view AccessibilityPageScript() {
  return kScript;
}

std::string_view AccessibilityPageStyle() {
  return kStyle;
}

}  // namespace vireo
