/*
 * Supplies the HTML page, with its script, that fetches the list of debuggable targets and shows a
 * title, URL and WebSocket address for each.
 */
#include "src/common/devtools_discovery_page.h"

namespace vireo {

std::string_view DevToolsDiscoveryPageHtml() {
  // Static storage keeps the returned view valid after the call. The script inserts target values
  // as text, not as markup, so a page title holding tags shows them literally.
  static constexpr char kPage[] = R"(<!doctype html>
<meta charset="utf-8">
<title>Inspectable pages</title>
<style>
  body { font: 14px sans-serif; margin: 2em; }
  li { margin: 0.5em 0; }
  code { color: #555; }
</style>
<h1>Inspectable pages</h1>
<p>Attach a developer-tools client to a page's WebSocket address.</p>
<ul id="targets"><li>Loading&hellip;</li></ul>
<script>
fetch('/json/list').then((response) => response.json()).then((targets) => {
  const list = document.getElementById('targets');
  list.textContent = '';
  for (const target of targets) {
    const item = document.createElement('li');
    const title = document.createElement('strong');
    title.textContent = target.title || target.url;
    const address = document.createElement('code');
    address.textContent = ' ' + target.webSocketDebuggerUrl;
    item.append(title, document.createElement('br'), target.url, address);
    list.append(item);
  }
  if (!targets.length) list.textContent = 'No pages.';
});
</script>
)";
  return kPage;
}

}  // namespace vireo
