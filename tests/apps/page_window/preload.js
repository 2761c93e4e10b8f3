// A context-isolated preload: it listens on the page's document and, when
// the page's events come, reads the DOM again after the page patched its
// own built-ins; what it saw goes to the main script.
const { ipc } = require('vireo');

const mark = (fn) => Object.assign(fn, { preloadMark: true });
const heard = [];
const report = {};

document.addEventListener('x', mark(function onX(event) {
  heard.push(event.type);
  // Runs after the page patched Map, Set, Array, Object and EventTarget:
  // more DOM work with fresh functions and option objects.
  document.addEventListener('y', mark(function onY(e) {
    heard.push(e.type);
    report.heard = heard;
    report.attribute = document.body.getAttribute('data-x');
    const element = document.createElement('p');
    element.textContent = 'added by preload';
    document.body.appendChild(element);
    report.added = [...document.querySelectorAll('p')].pop().textContent;
    report.ownPrototypes =
      Object.getPrototypeOf(Object.getPrototypeOf(document.body)) ===
        HTMLElement.prototype &&
      document.body instanceof EventTarget &&
      Object.getPrototypeOf(EventTarget.prototype) === Object.prototype;
    report.patched = 'pagePatched' in EventTarget.prototype ||
      'pagePatched' in Object.prototype || 'pagePatched' in Map.prototype;
    ipc.send('preload-report', report);
    // The preload's own error: the page's window never hears of it.
    throw new Error('a preload secret');
  }), { once: true, capture: false });
}), { passive: true });
