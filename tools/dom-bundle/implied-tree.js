// Every HTML document parsed here (a page's, DOMParser's, an
// XMLHttpRequest's) gets the html, head and body elements a browser's
// parser implies: the library keeps a page written without them as it
// stands, so `document.head`, `document.title` and `document.body` would
// miss them, and a body tag's attributes would be lost.
import { DOMParser } from 'linkedom';

// Elements that, before any other content, belong in the head.
const kHeadElements = new Set(['base', 'basefont', 'bgsound', 'link', 'meta',
  'noscript', 'script', 'style', 'template', 'title']);

const kElement = 1;
const kText = 3;
const kComment = 8;
const kDocumentType = 10;

const isBlank = (node) =>
  node.nodeType === kText && !/[^\t\n\f\r ]/.test(node.data);

// The html element, made around the top-level nodes when the page had
// none; comments before any content stay at the top, blanks go.
function htmlOf(document) {
  const root = document.documentElement;
  if (root && root.localName === 'html') return root;
  const html = document.createElement('html');
  let leading = true;
  for (const node of [...document.childNodes]) {
    if (node.nodeType === kDocumentType) continue;
    if (leading && isBlank(node)) {
      node.remove();
      continue;
    }
    if (leading && node.nodeType === kComment) continue;
    leading = false;
    html.appendChild(node);
  }
  document.appendChild(html);
  return html;
}

export function imply(document) {
  const html = htmlOf(document);
  const children = [...html.childNodes];
  let head = children.find((node) => node.localName === 'head') || null;
  let body = children.find((node) => node.localName === 'body') || null;
  head ??= document.createElement('head');
  // Content met before the body tag opens the body there: it goes first.
  const beforeBody = [];
  let inBody = false;
  for (const node of children) {
    if (node === head) continue;
    if (node === body) {
      inBody = true;
      continue;
    }
    if (!inBody) {
      if (node.nodeType === kElement && kHeadElements.has(node.localName)) {
        head.appendChild(node);
        continue;
      }
      if (node.nodeType === kComment || isBlank(node)) continue;
      inBody = true;
      beforeBody.push(node);
    } else if (body) {
      body.appendChild(node);
    } else {
      beforeBody.push(node);
    }
  }
  body ??= document.createElement('body');
  const first = body.firstChild;
  for (const node of beforeBody) body.insertBefore(node, first);
  if (head.parentNode !== html) html.insertBefore(head, html.firstChild);
  if (body.parentNode !== html) html.appendChild(body);
}

// From now on every HTML parse implies them; called once the modules'
// own top levels (whose sample parses need none) ran.
export function implyOnParse() {
  const parseFromString = DOMParser.prototype.parseFromString;
  DOMParser.prototype.parseFromString = function (markup, type) {
    const document = parseFromString.call(this, markup, type);
    if (String(type).toLowerCase() === 'text/html') imply(document);
    return document;
  };
}
