// A context-isolated preload: once the page patched its own URL,
// TextEncoder and Blob, reports what its own world's globals give, and,
// in a world with Node.js, whether they are Node's own.
const { ipc } = require('vireo');

const kNames = ['URL', 'URLSearchParams', 'TextEncoder', 'TextDecoder',
  'atob', 'btoa', 'crypto', 'Blob', 'File', 'FileReader', 'ProgressEvent',
  'FormData', 'Headers', 'Request', 'Response', 'AbortController'];

function nodeModule(name) {
  try {
    return require(name);
  } catch {
    return null;
  }
}

document.addEventListener('patched', async () => {
  const report = {
    missing: kNames.filter((name) => typeof globalThis[name] === 'undefined'),
    href: new URL('http://h/a b').href,
    string: String(new URL('http://h/b')),
    encoded: [...new TextEncoder().encode('\u00e9')],
    blob: await new Blob(['x']).text(),
    decoded: atob(btoa('hi')),
  };
  const url = nodeModule('url');
  if (url) {
    report.nodeOwn = {
      URL: URL === url.URL,
      URLSearchParams: URLSearchParams === url.URLSearchParams,
      TextEncoder: TextEncoder === nodeModule('util').TextEncoder,
      TextDecoder: TextDecoder === nodeModule('util').TextDecoder,
      atob: atob === nodeModule('buffer').atob,
      Blob: Blob === nodeModule('buffer').Blob,
      AbortController: new AbortController().signal.aborted === false &&
        !(new AbortController().signal instanceof EventTarget),
    };
  }
  ipc.send('preload-report', report);
});
