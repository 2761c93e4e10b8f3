// `document.cookie`, read and written through the browser's cookie store.
// Only a frame's own document has cookies: the host hands each one its
// calls; every other document (one of DOMParser or XMLHttpRequest) reads
// "" and stores nothing, as a browser's cookie-averse documents do.
import { Document } from 'linkedom';

const hosts = new WeakMap();

// `get` answers the document's cookie line; `set` stores one line.
export function setCookieHost(document, get, set) {
  hosts.set(document, { get, set });
}

Object.defineProperty(Document.prototype, 'cookie', {
  get() {
    const host = hosts.get(this);
    return host ? String(host.get()) : '';
  },
  set(value) {
    const host = hosts.get(this);
    if (host) host.set(String(value));
  },
  configurable: true,
  enumerable: true,
});
