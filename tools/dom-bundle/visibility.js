// The document's visibility: "visible" while the page's window shows, else
// "hidden" (a hidden or minimized window, a page closing). The host tells
// it each change; a change fires visibilitychange at the document.
import { Document, Event } from 'linkedom';

const kHidden = Symbol('hidden');

Object.defineProperties(Document.prototype, {
  visibilityState: {
    get() { return this[kHidden] ? 'hidden' : 'visible'; },
    configurable: true,
    enumerable: true,
  },
  hidden: {
    get() { return !!this[kHidden]; },
    configurable: true,
    enumerable: true,
  },
});

// Sets `document`'s visibility; with `notify`, a change fires
// visibilitychange (it bubbles to the window, as in a browser).
export function setVisibility(document, hidden, notify) {
  hidden = !!hidden;
  if (!!document[kHidden] === hidden) return;
  document[kHidden] = hidden;
  if (notify) {
    document.dispatchEvent(new Event('visibilitychange', { bubbles: true }));
  }
}
