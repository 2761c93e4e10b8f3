// An isolated world sees the page's sheets through its own interfaces.
const { ipc } = require('vireo');
window.addEventListener('load', () => {
  const sheet = document.styleSheets[0];
  const seen = [
    sheet instanceof CSSStyleSheet,
    sheet.cssRules[2] instanceof CSSStyleRule,
    getComputedStyle(document.querySelector('.from-link')).color,
    Object.getPrototypeOf(sheet) === CSSStyleSheet.prototype,
  ];
  ipc.send('preload-saw', seen);
});
