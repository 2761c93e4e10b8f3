// The image the last layout of a document shows at a point, for copying
// it: the source its `<img>` element names there, as the page's loads
// keyed it; null when the point is on no image of this document.
import { elementAtPoint } from './layout.js';

export function imageAt(document, x, y) {
  const element = elementAtPoint(document, x, y);
  if (!element || element.ownerDocument !== document ||
      element.localName !== 'img') {
    return null;
  }
  const src = element.getAttribute('src');
  return src ? src : null;
}
