// The page's checks of its text and data globals. `run(cases)` fills
// `window.results`: `failures` (one line a check that does not hold) and
// `urlFailures` (the URL table's cases that differ).
'use strict';
const failures = [];
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
function expect(name, actual, expected) {
  if (!same(actual, expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}, expected ` +
      JSON.stringify(expected));
  }
}
// What `fn` throws: its class name and its name, or 'none'.
function thrown(fn) {
  try {
    fn();
    return 'none';
  } catch (error) {
    const kind = error instanceof DOMException ? 'DOMException'
      : error && error.constructor ? error.constructor.name : typeof error;
    return `${kind} ${error.name}`;
  }
}
async function rejected(promise) {
  try {
    await promise;
    return 'none';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
}
const bytes = (buffer) => [...new Uint8Array(buffer)];

// The URL standard's cases: parsing (with the components it gives) and
// each setter.
const kComponents = ['href', 'origin', 'protocol', 'username', 'password',
  'host', 'hostname', 'port', 'pathname', 'search', 'hash'];
function urlCases({ parse, setters }) {
  const differ = [];
  for (const c of parse) {
    const base = c.base === null ? undefined : c.base;
    let url = null;
    try {
      url = new URL(c.input, base);
    } catch (error) {
      if (!c.failure) differ.push(`parse ${JSON.stringify(c.input)}: threw`);
      if (!(error instanceof TypeError)) differ.push(`${c.input}: not a TypeError`);
      continue;
    }
    if (c.failure) {
      differ.push(`parse ${JSON.stringify(c.input)}: gave ${url.href}`);
      continue;
    }
    if (URL.canParse(c.input, base) !== true) {
      differ.push(`canParse ${JSON.stringify(c.input)}`);
    }
    for (const key of kComponents) {
      if (key in c && url[key] !== c[key]) {
        differ.push(`parse ${JSON.stringify(c.input)} ${key}: ` +
          `${JSON.stringify(url[key])}, expected ${JSON.stringify(c[key])}`);
      }
    }
  }
  for (const c of setters) {
    const url = new URL(c.href);
    url[c.setter] = c.new_value;
    for (const [key, value] of Object.entries(c.expected)) {
      if (url[key] !== value) {
        differ.push(`set ${c.setter} of ${c.href} to ` +
          `${JSON.stringify(c.new_value)}: ${key} ${JSON.stringify(url[key])}` +
          `, expected ${JSON.stringify(value)}`);
      }
    }
  }
  return differ;
}

function urlChecks() {
  const url = new URL('http://h/p?a=1&b=2#f');
  url.searchParams.append('c', 'x y');
  expect('searchParams write the query', url.href, 'http://h/p?a=1&b=2&c=x+y#f');
  url.search = '?z=9';
  expect('search feeds searchParams', url.searchParams.get('z'), '9');
  url.searchParams.delete('z');
  expect('an empty list drops the ?', url.href, 'http://h/p#f');
  url.href = 'https://e.org/?k=v';
  expect('href feeds searchParams', [...url.searchParams], [['k', 'v']]);
  expect('bad href', thrown(() => { url.href = 'nope'; }), 'TypeError TypeError');
  const params = new URLSearchParams('?a=1&a=2&b=%20+x&=e&&c');
  expect('params parse', [...params], [['a', '1'], ['a', '2'], ['b', '  x'],
    ['', 'e'], ['c', '']]);
  expect('params getAll', params.getAll('a'), ['1', '2']);
  expect('params has with value', [params.has('a', '2'), params.has('a', '3')],
    [true, false]);
  params.set('a', '3');
  params.sort();
  expect('params set and sort', params.toString(), '=e&a=3&b=++x&c=');
  expect('params size', params.size, 4);
  expect('params encode', new URLSearchParams({ q: 'a&b=c é*~' }).toString(),
    'q=a%26b%3Dc+%C3%A9*%7E');
  expect('params from pairs', new URLSearchParams([['x', '1'], ['y', '2']])
    .toString(), 'x=1&y=2');
  expect('params bad pair',
    thrown(() => new URLSearchParams([['x']])), 'TypeError TypeError');
  expect('canParse', [URL.canParse('http://x'), URL.canParse('nope'),
    URL.canParse('/a', 'http://h'), URL.canParse('/a', 'nope')],
  [true, false, true, false]);
  expect('URL as JSON and string', [JSON.stringify({ u: new URL('http://h') }),
    String(new URL('a', 'http://h/b/c'))], ['{"u":"http://h/"}', 'http://h/b/a']);
  expect('no arguments', thrown(() => new URL()), 'TypeError TypeError');
  expect('enumerable members',
    Object.keys(URL.prototype).includes('pathname'), true);
}

function textChecks() {
  const text = 'h\u00e9llo \u{1F600} \u2028';
  const encoder = new TextEncoder();
  expect('round trip', new TextDecoder().decode(encoder.encode(text)), text);
  expect('utf-8 bytes', [...encoder.encode('\u00e9\u{1F600}')],
    [0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80]);
  expect('lone surrogate', [...encoder.encode('\uD800')], [0xEF, 0xBF, 0xBD]);
  expect('encodeInto stops at a whole character',
    encoder.encodeInto('a\u{1F600}', new Uint8Array(3)), { read: 1, written: 1 });
  const target = new Uint8Array(5);
  expect('encodeInto', [encoder.encodeInto('a\u{1F600}', target), [...target]],
    [{ read: 3, written: 5 }, [0x61, 0xF0, 0x9F, 0x98, 0x80]]);
  expect('replacement',
    new TextDecoder().decode(new Uint8Array([0xE0, 0x80, 0x41, 0xFF, 0xC3])),
    '\uFFFD\uFFFDA\uFFFD\uFFFD');
  const fatal = new TextDecoder('utf-8', { fatal: true });
  expect('fatal', [fatal.fatal,
    thrown(() => fatal.decode(new Uint8Array([0xC3]))),
    thrown(() => fatal.decode(new Uint8Array([0xED, 0xA0, 0x80]))),
    fatal.decode(new Uint8Array([0xC3, 0xA9]))],
  [true, 'TypeError TypeError', 'TypeError TypeError', '\u00e9']);
  const streaming = new TextDecoder();
  expect('streaming', [
    streaming.decode(new Uint8Array([0x41, 0xF0, 0x9F]), { stream: true }),
    streaming.decode(new Uint8Array([0x98]), { stream: true }),
    streaming.decode(new Uint8Array([0x80, 0x42])),
    streaming.decode(new Uint8Array([0xF0]), { stream: true }),
    streaming.decode()], ['A', '', '\u{1F600}B', '', '\uFFFD']);
  const bom = new Uint8Array([0xEF, 0xBB, 0xBF, 0x41]);
  expect('BOM', [new TextDecoder().decode(bom),
    new TextDecoder('utf-8', { ignoreBOM: true }).decode(bom)],
  ['A', '\uFEFFA']);
  const bomStream = new TextDecoder();
  expect('BOM split across chunks', [
    bomStream.decode(new Uint8Array([0xEF, 0xBB]), { stream: true }),
    bomStream.decode(new Uint8Array([0xBF, 0x41, 0xEF, 0xBB, 0xBF]))],
  ['', 'A\uFEFF']);
  const utf16 = new TextDecoder('utf-16le');
  expect('utf-16le', [utf16.encoding,
    utf16.decode(new Uint8Array([0xFF, 0xFE, 0x41, 0, 0x3D, 0xD8, 0x00, 0xDE])),
    new TextDecoder('utf-16').decode(new Uint8Array([0x00, 0xD8, 0x41, 0])),
    thrown(() => new TextDecoder('utf-16le', { fatal: true })
      .decode(new Uint8Array([0x41]))),
    utf16.decode(new Uint8Array([0x3D, 0xD8]), { stream: true }) +
      utf16.decode(new Uint8Array([0x00, 0xDE]))],
  ['utf-16le', 'A\u{1F600}', '\uFFFDA', 'TypeError TypeError', '\u{1F600}']);
  const latin1 = new TextDecoder(' Latin1 ');
  expect('windows-1252', [latin1.encoding,
    latin1.decode(new Uint8Array([0x80, 0xE9, 0x41, 0x81]))],
  ['windows-1252', '\u20AC\u00E9A\u0081']);
  expect('bad label', thrown(() => new TextDecoder('no-such')),
    'RangeError RangeError');
  expect('decode a view of a buffer', new TextDecoder().decode(
    new DataView(new Uint8Array([0x61, 0x62, 0x63]).buffer, 1, 1)), 'b');
}

function base64Checks() {
  expect('btoa', [btoa('hi'), btoa(''), btoa('\u00ff\u00fe')],
    ['aGk=', '', '//4=']);
  expect('atob forgiving', [atob(' aG k= '), atob('aGk'), atob('aGk\n=')],
    ['hi', 'hi', 'hi']);
  expect('atob rejects', ['aGk==', 'a', 'aG=k', 'a\u00e9bc', 'aGk=a']
    .map((text) => thrown(() => atob(text))),
  Array(5).fill('DOMException InvalidCharacterError'));
  expect('btoa rejects', thrown(() => btoa('\u20ac')),
    'DOMException InvalidCharacterError');
}

function cryptoChecks() {
  expect('quota', thrown(() => crypto.getRandomValues(new Uint8Array(65537))),
    'DOMException QuotaExceededError');
  expect('not integers', thrown(() =>
    crypto.getRandomValues(new Float32Array(4))),
  'DOMException TypeMismatchError');
  expect('not a view', thrown(() => crypto.getRandomValues([1, 2])),
    'TypeError TypeError');
  const a = crypto.getRandomValues(new Uint8Array(65536));
  const b = crypto.getRandomValues(new BigUint64Array(4));
  expect('fills', [a.some((x) => x !== 0), b.some((x) => x !== 0n),
    crypto.getRandomValues(a) === a], [true, true, true]);
  // The system's source, not the script's.
  Math.random = () => 0;
  const ids = new Set();
  for (let i = 0; i < 200; i++) ids.add(crypto.randomUUID());
  expect('unique UUIDs', ids.size, 200);
  expect('version 4 form', [...ids].every((id) =>
    /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/
      .test(id)), true);
}

async function blobChecks() {
  const blob = new Blob(['ab', new Uint8Array([0x63]), new Blob(['d'])],
    { type: 'Text/Plain' });
  expect('blob', [blob.size, blob.type, await blob.text(),
    await blob.slice(1, 3).text(), await blob.slice(-2).text(),
    blob.slice(0, 2, 'a/b').type, bytes(await blob.arrayBuffer())],
  [4, 'text/plain', 'abcd', 'bc', 'cd', 'a/b', [97, 98, 99, 100]]);
  expect('blob type must be ASCII', new Blob([], { type: 'a/\u00e9' }).type, '');
  expect('blob endings', await new Blob(['a\r\nb\rc'], { endings: 'native' })
    .text(), 'a\nb\nc');
  const file = new File(['x'], 'a.txt', { type: 'text/plain', lastModified: 7 });
  expect('file', [file instanceof Blob, file.name, file.lastModified,
    file.size, String(file)], [true, 'a.txt', 7, 1, '[object File]']);
  const read = (method, arg) => new Promise((resolve) => {
    const reader = new FileReader();
    const events = [];
    for (const type of ['loadstart', 'progress', 'load', 'loadend']) {
      reader.addEventListener(type, (event) => events.push(
        `${type} ${event.loaded}/${event.total} ${reader.readyState}`));
    }
    reader.onloadend = () => resolve({ events, result: reader.result });
    reader[method](blob, arg);
    events.push(`started ${reader.readyState}`);
  });
  const text = await read('readAsText');
  expect('reader events', text.events, ['started 1', 'loadstart 0/4 1',
    'progress 4/4 1', 'load 4/4 2', 'loadend 4/4 2']);
  expect('reader text', text.result, 'abcd');
  expect('reader data URL', (await read('readAsDataURL')).result,
    'data:text/plain;base64,YWJjZA==');
  expect('reader array buffer', bytes((await read('readAsArrayBuffer')).result),
    [97, 98, 99, 100]);
  const busy = new FileReader();
  busy.readAsText(blob);
  expect('reader busy', thrown(() => busy.readAsText(blob)),
    'DOMException InvalidStateError');
  busy.abort();
  expect('reader after abort', [busy.readyState, busy.result], [2, null]);
  expect('reader needs a blob', thrown(() => new FileReader().readAsText('x')),
    'TypeError TypeError');
  expect('progress event', [new ProgressEvent('p', { loaded: 2, total: 3 })
    .total, new ProgressEvent('p') instanceof Event], [3, true]);
}

// FormData values as text, files as "name (type) size".
const describeEntries = (data) => [...data].map(([name, value]) =>
  [name, typeof value === 'string' ? value
    : `file ${JSON.stringify(value.name)} (${value.type}) ${value.size}`]);

function formChecks() {
  const form = document.getElementById('f');
  // Made here: the parser takes inputs out of a datalist.
  const list = document.createElement('datalist');
  const listed = document.createElement('input');
  listed.setAttribute('name', 'inList');
  list.append(listed);
  form.querySelector('[name=ta]').after(list);
  const base = [['t', 'one'], ['c1', 'on'], ['r', 'b'], ['s', '2'],
    ['m', 'x'], ['m', 'z'], ['d', 'on'], ['ta', 'line1\nline2'],
    ['inLegend', 'yes']];
  const tail = [['file', 'file "" (application/octet-stream) 0'],
    ['_charset_', 'UTF-8'], ['outside', 'yes']];
  expect('form entries', describeEntries(new FormData(form)),
    [...base, ...tail]);
  const button = form.querySelector('button[name=b]');
  expect('form entries with submitter', describeEntries(new FormData(form,
    button)), [...base, ['b', 'bv'], ...tail]);
  expect('not a form', thrown(() => new FormData(document.body)),
    'TypeError TypeError');
  expect('not a submitter', thrown(() =>
    new FormData(form, form.querySelector('[name=t]'))), 'TypeError TypeError');
  const data = new FormData();
  data.append('a', '1');
  data.append('f', new Blob(['xy'], { type: 'text/x' }));
  data.append('g', new Blob(['z']), 'named.bin');
  data.append('a', '2');
  data.set('a', '3');
  expect('form data', describeEntries(data), [['a', '3'],
    ['f', 'file "blob" (text/x) 2'], ['g', 'file "named.bin" () 1']]);
  expect('form data get', [data.get('a'), data.get('none'), data.has('f'),
    data.get('f') instanceof File], ['3', null, true, true]);
}

async function fetchChecks() {
  const echo = async (body, init = {}) => {
    const response = await fetch('/echo', { method: 'POST', body, ...init });
    return response.json();
  };
  expect('string body', await echo('h\u00e9'), { method: 'POST',
    type: 'text/plain;charset=UTF-8', body: [104, 195, 169], test: null });
  expect('params body', await echo(new URLSearchParams({ a: '1', b: 'x y' })),
    { method: 'POST', type: 'application/x-www-form-urlencoded;charset=UTF-8',
      body: [...new TextEncoder().encode('a=1&b=x+y')], test: null });
  expect('blob body', await echo(new Blob([new Uint8Array([0, 255])],
    { type: 'image/png' })), { method: 'POST', type: 'image/png',
    body: [0, 255], test: null });
  expect('buffer bodies', [await echo(new Uint8Array([1, 2, 3]).buffer),
    await echo(new Uint16Array([0x0201]))], [
    { method: 'POST', type: null, body: [1, 2, 3], test: null },
    { method: 'POST', type: null, body: [1, 2], test: null }]);
  const data = new FormData();
  data.append('k', 'v');
  data.append('file', new Blob(['abc'], { type: 'text/q' }), 'a"b.txt');
  const multipart = await echo(data);
  const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(multipart.type);
  expect('multipart type', !!boundary, true);
  if (boundary) {
    const b = boundary[1];
    expect('multipart body',
      new TextDecoder().decode(new Uint8Array(multipart.body)),
      `--${b}\r\nContent-Disposition: form-data; name="k"\r\n\r\nv\r\n` +
      `--${b}\r\nContent-Disposition: form-data; name="file"; ` +
      'filename="a%22b.txt"\r\nContent-Type: text/q\r\n\r\nabc\r\n' +
      `--${b}--\r\n`);
  }
  const request = new Request('/echo', { method: 'put', body: 'x',
    headers: { 'X-Test': 'yes' } });
  expect('request', [request.method, request.url === `${origin}/echo`,
    request.headers.get('content-type')], ['PUT', true,
    'text/plain;charset=UTF-8']);
  expect('fetch a request', await (await fetch(request)).json(),
    { method: 'PUT', type: 'text/plain;charset=UTF-8', body: [120],
      test: 'yes' });
  expect('request used', await rejected(fetch(request)),
    "TypeError: Failed to construct 'Request': Cannot construct a Request " +
    'with a Request object that has already been used.');
  expect('request errors', [
    thrown(() => new Request('/x', { method: 'GET', body: 'b' })),
    thrown(() => new Request('/x', { method: 'TRACE' })),
    thrown(() => new Request('http://u:p@h/'))],
  Array(3).fill('TypeError TypeError'));

  const json = await fetch('/json');
  const copy = json.clone();
  expect('response', [json.status, json.ok, json.statusText,
    json.headers.get('Content-Type'), json.url === `${origin}/json`,
    json.redirected, json.type], [200, true, 'OK', 'application/json', true,
    false, 'basic']);
  expect('response json and clone', [await json.json(), await copy.text()],
    [{ a: 1 }, '{"a":1}']);
  expect('body read once', [json.bodyUsed, await rejected(json.text())],
    [true, 'TypeError: Failed to execute on body: body stream already read']);
  expect('response headers immutable',
    thrown(() => copy.headers.set('x', 'y')), 'TypeError TypeError');
  const blob = await (await fetch('/json')).blob();
  expect('response blob', [blob.type, await blob.text()],
    ['application/json', '{"a":1}']);
  expect('response array buffer',
    bytes(await (await fetch('/json')).arrayBuffer()).length, 7);
  const missing = await fetch('/missing');
  expect('not found', [missing.status, missing.ok], [404, false]);
  const redirected = await fetch('/redirect');
  expect('redirected', [redirected.redirected,
    redirected.url === `${origin}/json`], [true, true]);
  expect('made responses', [new Response('x', { status: 201 }).status,
    await new Response(new Uint8Array([65])).text(),
    Response.json({ a: 1 }).headers.get('content-type'),
    await Response.json({ a: 1 }).text(),
    thrown(() => new Response('x', { status: 99 })),
    thrown(() => new Response('x', { status: 204 })),
    Response.error().type, Response.redirect('/to', 301).headers
      .get('location') === `${origin}/to`],
  [201, 'A', 'application/json', '{"a":1}', 'RangeError RangeError',
    'TypeError TypeError', 'error', true]);
  const formResponse = new Response(new URLSearchParams('a=1&b=2'));
  expect('response formData', describeEntries(await formResponse.formData()),
    [['a', '1'], ['b', '2']]);
  const headers = new Headers([['B', '2'], ['a', ' 1 ']]);
  headers.append('b', '3');
  expect('headers', [[...headers], headers.get('B'), headers.has('c'),
    thrown(() => headers.set('bad name', 'x')),
    thrown(() => headers.set('x', 'a\nb'))],
  [[['a', '1'], ['b', '2, 3']], '2, 3', false, 'TypeError TypeError',
    'TypeError TypeError']);
  const controller = new AbortController();
  const aborted = fetch('/slow', { signal: controller.signal });
  controller.abort();
  expect('abort', await rejected(aborted),
    'AbortError: signal is aborted without reason');

  // Object URLs: readable by this origin's fetch until revoked.
  const objectUrl = URL.createObjectURL(new Blob(['obj'], { type: 'text/x' }));
  const fromObject = await fetch(objectUrl);
  expect('object URL', [objectUrl.startsWith(`blob:${origin}/`),
    fromObject.status, fromObject.headers.get('content-type'),
    await fromObject.text()], [true, 200, 'text/x', 'obj']);
  URL.revokeObjectURL(objectUrl);
  expect('revoked object URL', await rejected(fetch(objectUrl)),
    'TypeError: Failed to fetch');
  expect('createObjectURL needs a blob', thrown(() =>
    URL.createObjectURL('x')), 'TypeError TypeError');
}

const origin = self.origin;

window.run = async (cases) => {
  const urlFailures = urlCases(cases);
  for (const checks of [urlChecks, textChecks, base64Checks, formChecks,
    blobChecks, fetchChecks, cryptoChecks]) {
    try {
      await checks();
    } catch (error) {
      failures.push(`${checks.name} threw ${error && error.stack}`);
    }
  }
  // Patched now: the preload's own URL, TextEncoder and Blob must not
  // see it.
  URL.prototype.toString = () => 'patched by the page';
  Object.defineProperty(URL.prototype, 'href', { get: () => 'patched' });
  TextEncoder.prototype.encode = () => 'patched';
  Blob.prototype.text = () => 'patched';
  document.dispatchEvent(new Event('patched'));
  window.results = { failures, urlFailures,
    urlCases: cases.parse.length + cases.setters.length };
};
