// A context-isolated preload: its world gets its own SVG classes and
// geometry over the page's drawing, and it reports what it measured.
const { ipc } = require('vireo');

window.addEventListener('DOMContentLoaded', () => {
  const round = (n) => Math.round(n * 100) / 100;
  const inner = document.getElementById('inner');
  const m = inner.getScreenCTM();
  const bbox = document.getElementById('box').getBBox();
  const made = document.createElementNS('http://www.w3.org/2000/svg', 'rect');
  ipc.send('svg-world', [
    inner instanceof SVGRectElement, inner instanceof SVGGeometryElement,
    made instanceof SVGRectElement, m instanceof DOMMatrix,
    [m.a, m.e, m.f].map(round), [bbox.x, bbox.width],
    inner.getBBox().width, document.getElementById('chart').viewBox.baseVal.width,
  ]);
});
