// The preload's isolated world leaves what it sees on the shared document.
const seen = [typeof [].toSorted, typeof Object.groupBy,
  typeof Promise.withResolvers, '__core-js_shared__' in globalThis];
// Its text and data globals are made on first read: a name it assigned or
// deleted before stays as it left it, and the rest work as the page's do.
window.TextEncoder = 5;
delete window.Blob;
window.XMLHttpRequestUpload = 7;
delete window.IntersectionObserver;
const data = [typeof URL, TextEncoder, 'Blob' in window,
  new URL('b', 'http://a/c').href, new TextDecoder().decode(new Uint8Array([104, 105])),
  typeof fetch, typeof crypto.subtle, Object.keys(window).includes('crypto'),
  Object.keys(window).includes('URL'), typeof caches, typeof ReadableStream,
  typeof ResizeObserver, 'IntersectionObserver' in window];
window.addEventListener('DOMContentLoaded', () => {
  document.documentElement.dataset.preload = JSON.stringify(seen);
  document.documentElement.dataset.preloadData = JSON.stringify(data);
  const request = new XMLHttpRequest();
  request.open('GET', location.href);
  request.onload = (event) => {
    document.documentElement.dataset.preloadProgress = JSON.stringify(
      [event instanceof ProgressEvent, event.loaded > 0, XMLHttpRequestUpload,
        typeof WebSocket,
        navigator.sendBeacon(new URL('/beacon', location.href).href,
          new Uint8Array([104, 105]))]);
  };
  request.send();
});
