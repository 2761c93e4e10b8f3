// A context-isolated preload: once the page's script ran (and patched its
// own classes), it uses the same members in its own world and sends what
// it saw to the main script.
const { ipc } = require('vireo');

window.addEventListener('DOMContentLoaded', () => {
  const report = {};
  try {
    const found = document.evaluate('//p[@id="line"]', document, null,
      XPathResult.FIRST_ORDERED_NODE_TYPE, null);
    const walker = document.createTreeWalker(document.getElementById('wrap'),
      NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('line').firstChild);
    report.seen = [
      document.getElementById('rows').childNodes.length,
      found.singleNodeValue === document.getElementById('line'),
      Object.getPrototypeOf(found) === XPathResult.prototype,
      'pagePatched' in XPathResult.prototype, 'pagePatched' in NodeFilter,
      walker.nextNode() !== null,
      new XMLSerializer().serializeToString(document.createElement('br')),
      range.getClientRects().length,
      typeof document.caretPositionFromPoint, typeof document.execCommand,
      new ClipboardEvent('copy') instanceof Event,
      typeof document.adoptedStyleSheets];
  } catch (error) {
    report.error = String(error);
  }
  ipc.send('editing-world', report);
});
