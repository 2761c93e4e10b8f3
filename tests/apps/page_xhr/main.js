// A page's XMLHttpRequest against a loopback server and an "app" scheme
// the main script serves: statuses, headers, response types, the order of
// the events, abort, timeout, a refused connection and the errors the
// methods throw. Prints each failed check and exits 1 when any failed.
const http = require('http');
const { app, protocol, session, WebPageWindow } = require('vireo');

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, corsEnabled: true } },
]);

const failures = [];
// JSON with each object's keys sorted: values carried out of the page
// keep no key order.
const sorted = (value) => JSON.stringify(value, (key, item) =>
  (item && typeof item === 'object' && !Array.isArray(item)
    ? Object.fromEntries(Object.entries(item).sort()) : item));
const expect = (name, actual, expected) => {
  if (sorted(actual) !== sorted(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};

// The page's helper: one request, its events as they came and what the
// object said at loadend (and once the loadend's task is over).
const kPage = `<!doctype html><title>xhr</title>
<script>
window.request = (options) => new Promise((resolve) => {
  const { method = 'GET', url, body = null, headers = [], type = '',
    timeout = 0, abortAt = -1, abortAfter = -1 } = options;
  const xhr = new XMLHttpRequest();
  const events = [];
  const note = (prefix) => (event) => {
    events.push(prefix + event.type +
      (event.type === 'readystatechange' ? xhr.readyState : ''));
    if (event.type === 'readystatechange' && xhr.readyState === abortAt) {
      xhr.abort();
    }
  };
  xhr.onreadystatechange = note('');
  for (const name of ['loadstart', 'progress', 'load', 'error', 'abort',
    'timeout', 'loadend']) {
    xhr.addEventListener(name, note(''));
    xhr.upload.addEventListener(name, note('upload.'));
  }
  xhr.open(method, url);
  for (const [name, value] of headers) xhr.setRequestHeader(name, value);
  xhr.responseType = type;
  xhr.timeout = timeout;
  xhr.addEventListener('loadend', (event) => {
    const seen = {
      events, status: xhr.status, statusText: xhr.statusText,
      url: xhr.responseURL, all: xhr.getAllResponseHeaders(),
      custom: xhr.getResponseHeader('X-CUSTOM'),
      cookie: xhr.getResponseHeader('set-cookie'),
      progress: [event.loaded, event.total, event.lengthComputable],
      response: type === 'arraybuffer' && xhr.response
        ? [...new Uint8Array(xhr.response)] : xhr.response,
    };
    setTimeout(() => resolve({ ...seen, after: xhr.readyState }), 0);
  });
  xhr.send(body);
  if (abortAfter >= 0) setTimeout(() => xhr.abort(), abortAfter);
});
window.thrown = (code) => {
  try {
    code();
    return 'nothing';
  } catch (error) {
    return error.name;
  }
};
</script>`;

const held = new Set();
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const body = Buffer.concat(chunks).toString();
    switch (request.url) {
      case '/page.html':
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end(kPage);
        return;
      case '/text':
        response.writeHead(200, { 'Content-Type': 'text/plain',
          'Content-Length': 5, 'X-Custom': 'a', 'Set-Cookie': 's=1' });
        response.end('hello');
        return;
      case '/json':
        response.writeHead(200, { 'Content-Type': 'application/json' });
        response.end('{"a":[1,"b"]}');
        return;
      case '/doc':
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end('<p id="a">inside</p>');
        return;
      case '/bytes':
        response.writeHead(200,
          { 'Content-Type': 'application/octet-stream' });
        response.end(Buffer.from([0, 1, 2, 255]));
        return;
      case '/missing':
        response.writeHead(404, 'Nowhere', { 'Content-Type': 'text/plain' });
        response.end('gone');
        return;
      case '/moved':
        response.writeHead(302, { Location: '/text#part' });
        response.end();
        return;
      case '/echo':
        response.writeHead(200, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify({ method: request.method, body,
          headers: request.headers }));
        return;
      case '/slow':
        // Sends its head, then nothing more until the checks end.
        response.writeHead(200, { 'Content-Type': 'text/plain' });
        response.flushHeaders();
        held.add(response);
        return;
      case '/silent':
        // Answers nothing until the checks end.
        held.add(response);
        return;
      default:
        response.writeHead(500);
        response.end();
    }
  });
});

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  // A port nothing listens on.
  const closed = http.createServer();
  await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
  const refused = `http://127.0.0.1:${closed.address().port}/`;
  await new Promise((resolve) => closed.close(resolve));

  const served = [];
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const bytes = (request.uploadData || [])
        .map((part) => (part.bytes ? part.bytes.toString() : '')).join('');
      served.push(`${request.method} ${request.url} ${bytes}`);
      answer({ mimeType: 'application/json',
        data: JSON.stringify({ method: request.method, body: bytes }) });
    });

  const window = new WebPageWindow({ show: false });
  await load(window.webContents, `${origin}/page.html`);
  const frame = window.webContents.mainFrame;
  const request = (options) =>
    frame.runScriptInWindow(`request(${JSON.stringify(options)})`);

  const kDone = ['readystatechange1', 'loadstart', 'readystatechange2',
    'readystatechange3', 'progress', 'progress', 'readystatechange4', 'load',
    'loadend'];
  {
    const seen = await request({ url: '/text' });
    expect('get-events', seen.events, kDone);
    expect('get-result', [seen.status, seen.statusText, seen.url,
      seen.response, seen.custom, seen.cookie, seen.progress, seen.after],
    [200, 'OK', `${origin}/text`, 'hello', 'a', null, [5, 5, true], 4]);
    const lines = seen.all.split('\r\n');
    const names = lines.filter(Boolean).map((line) => line.split(':')[0]);
    expect('get-all-headers', [lines.includes('x-custom: a'),
      lines.includes('content-type: text/plain'), names.includes('set-cookie'),
      names.join() === [...names].sort().join(), seen.all.endsWith('\r\n')],
    [true, true, false, true, true]);
  }
  {
    const json = await request({ url: '/json', type: 'json' });
    expect('json', [json.status, json.response], [200, { a: [1, 'b'] }]);
    const bytes = await request({ url: '/bytes', type: 'arraybuffer' });
    expect('arraybuffer', bytes.response, [0, 1, 2, 255]);
    const doc = await frame.runScriptInWindow(`new Promise((resolve) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', '/doc');
      xhr.responseType = 'document';
      xhr.onload = function (event) {
        resolve([this === xhr, event.target === xhr,
          xhr.response.querySelector('#a').textContent,
          xhr.responseXML === xhr.response]);
      };
      xhr.send();
    })`);
    expect('document', doc, [true, true, 'inside', true]);
    const missing = await request({ url: '/missing' });
    expect('http-error-is-a-response', [missing.status, missing.statusText,
      missing.response, missing.events.includes('load')],
    [404, 'Nowhere', 'gone', true]);
    const moved = await request({ url: `${origin}/moved` });
    expect('redirect', [moved.status, moved.url, moved.response],
      [200, `${origin}/text`, 'hello']);
  }
  // A POST: its body and type reach the server, the upload object tells
  // of it before the response comes; forbidden headers are dropped.
  {
    const seen = await request({ method: 'post', url: '/echo', body: 'ping',
      type: 'json', headers: [['X-Allowed', '1'], ['x-allowed', 'two'],
        ['Cookie', 'c=1'], ['Sec-Thing', 'x'], ['Proxy-Thing', 'x'],
        ['Host', 'elsewhere'], ['X-HTTP-Method-Override', 'trace'],
        ['X-Method-Override', 'PATCH']] });
    const sent = seen.response;
    expect('post-body', [sent.method, sent.body,
      sent.headers['content-type']],
    ['POST', 'ping', 'text/plain;charset=UTF-8']);
    expect('post-headers', [sent.headers['x-allowed'],
      sent.headers['x-method-override'], sent.headers.cookie,
      sent.headers['sec-thing'], sent.headers['proxy-thing'],
      sent.headers['x-http-method-override'], sent.headers.host],
    // The page's own Cookie header is dropped; the store's cookie, from an
    // earlier response's Set-Cookie, goes.
    ['1, two', 'PATCH', 's=1', undefined, undefined, undefined,
      `127.0.0.1:${server.address().port}`]);
    const upload = seen.events.filter((name) => name.startsWith('upload.'));
    const headersAt = seen.events.indexOf('readystatechange2');
    expect('post-upload-events', [upload[0], upload.slice(-3),
      seen.events.lastIndexOf('upload.loadend') < headersAt],
    ['upload.loadstart', ['upload.progress', 'upload.load', 'upload.loadend'],
      true]);
    const binary = await frame.runScriptInWindow(`request({ method: 'PUT',
      url: '/echo', type: 'json',
      body: new Uint8Array([104, 105, 33]) })`);
    expect('put-binary', [binary.response.method, binary.response.body,
      binary.response.headers['content-type']], ['PUT', 'hi!', undefined]);
  }
  // Bodies of the data classes go as their bytes with their types; a
  // 'blob' response is a Blob of the response's type.
  {
    const sent = await frame.runScriptInWindow(`(async () => {
      const form = new FormData();
      form.append('name', 'value');
      form.append('file', new Blob(['abc'], { type: 'text/plain' }), 'a.txt');
      const blob = new Blob(['blob ', new Uint8Array([98, 121])],
        { type: 'application/x-thing' });
      const typed = await request({ method: 'POST', url: '/echo',
        type: 'json', body: blob });
      const plain = await request({ method: 'POST', url: '/echo',
        type: 'json', body: new Blob(['no type']) });
      const multipart = await request({ method: 'POST', url: '/echo',
        type: 'json', body: form });
      const params = await request({ method: 'POST', url: '/echo',
        type: 'json', body: new URLSearchParams({ a: '1 2', b: '&' }) });
      // A change to the form after send is not sent.
      const later = new FormData();
      later.append('kept', 'yes');
      const xhr = new XMLHttpRequest();
      const done = new Promise((resolve) => { xhr.onload = resolve; });
      xhr.open('POST', '/echo');
      xhr.responseType = 'json';
      xhr.send(later);
      later.append('added', 'no');
      await done;
      return [typed, plain, multipart, params, xhr.response];
    })()`);
    const [typed, plain, multipart, params, later] = sent;
    expect('blob-body', [typed.response.body,
      typed.response.headers['content-type'],
      typed.events.includes('upload.load')],
    ['blob by', 'application/x-thing', true]);
    expect('blob-body-without-type', [plain.response.body,
      plain.response.headers['content-type']], ['no type', undefined]);
    const formType = multipart.response.headers['content-type'];
    const boundary = formType.split('boundary=')[1];
    expect('form-data-body', [formType.startsWith('multipart/form-data; '),
      multipart.response.body.split(`--${boundary}`).length,
      multipart.response.body.includes(
        'Content-Disposition: form-data; name="name"\r\n\r\nvalue\r\n'),
      multipart.response.body.includes('filename="a.txt"\r\n' +
        'Content-Type: text/plain\r\n\r\nabc\r\n'),
      multipart.response.body.endsWith(`--${boundary}--\r\n`)],
    [true, 4, true, true, true]);
    expect('url-search-params-body', [params.response.body,
      params.response.headers['content-type']],
    ['a=1+2&b=%26', 'application/x-www-form-urlencoded;charset=UTF-8']);
    expect('form-data-taken-at-send', [later.body.includes('kept'),
      later.body.includes('added')], [true, false]);
    const blob = await frame.runScriptInWindow(`new Promise((resolve) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', '/text');
      xhr.responseType = 'blob';
      xhr.onload = async () => resolve([xhr.response instanceof Blob,
        xhr.response.type, xhr.response.size, await xhr.response.text()]);
      xhr.send();
    })`);
    expect('blob-response', blob, [true, 'text/plain', 5, 'hello']);
    // fetch drops the headers the page may not set, as XHR does.
    const fetched = await frame.runScriptInWindow(`fetch('/echo', {
      method: 'POST', body: 'f', headers: { 'X-Allowed': '1',
        Cookie: 'c=1', 'Sec-Thing': 'x', 'Proxy-Thing': 'x',
        'X-HTTP-Method-Override': 'TRACE' } }).then((r) => r.json())`);
    expect('fetch-forbidden-headers', [fetched.headers['x-allowed'],
      fetched.headers.cookie, fetched.headers['sec-thing'],
      fetched.headers['proxy-thing'],
      fetched.headers['x-http-method-override']],
    ['1', 's=1', undefined, undefined, undefined]);
  }
  // The app scheme's handler answers like the network does.
  {
    const get = await request({ url: 'app://host/data', type: 'json' });
    expect('handler-get', [get.status, get.response, get.events],
      [200, { method: 'GET', body: '' }, kDone]);
    const post = await request({ method: 'POST', url: 'app://host/post',
      body: 'to the handler', type: 'json' });
    expect('handler-post', [post.status, post.response],
      [200, { method: 'POST', body: 'to the handler' }]);
    expect('handler-served', served, ['GET app://host/data ',
      'POST app://host/post to the handler']);
  }
  // Ends without a response.
  {
    const aborted = await request({ url: '/silent', abortAfter: 50 });
    expect('abort', [aborted.events, aborted.status, aborted.after],
      [['readystatechange1', 'loadstart', 'readystatechange4', 'abort',
        'loadend'], 0, 0]);
    const abortedLater = await request({ url: '/slow', abortAt: 2 });
    expect('abort-after-head', [abortedLater.events, abortedLater.after],
      [['readystatechange1', 'loadstart', 'readystatechange2',
        'readystatechange4', 'abort', 'loadend'], 0]);
    const timedOut = await request({ url: '/slow', timeout: 100 });
    expect('timeout', [timedOut.events, timedOut.status, timedOut.after],
      [['readystatechange1', 'loadstart', 'readystatechange2',
        'readystatechange4', 'timeout', 'loadend'], 0, 4]);
    const failed = await request({ method: 'POST', url: refused,
      body: 'x' });
    expect('refused', [failed.events, failed.status, failed.response],
      [['readystatechange1', 'loadstart', 'upload.loadstart',
        'readystatechange4', 'upload.error', 'upload.loadend', 'error',
        'loadend'], 0, '']);
    const file = await request({ url: 'file:///etc/hostname' });
    expect('file-from-http', [file.events.includes('error'), file.response],
      [true, '']);
  }
  // What the methods throw.
  const thrown = await frame.runScriptInWindow(`[
    () => new XMLHttpRequest().open('GET', 'http://[bad'),
    () => new XMLHttpRequest().open('CONNECT', '/text'),
    () => new XMLHttpRequest().open('NOT A TOKEN', '/text'),
    () => new XMLHttpRequest().open('GET', '/text', false),
    () => new XMLHttpRequest().send(),
    () => new XMLHttpRequest().setRequestHeader('a', 'b'),
    () => { const x = new XMLHttpRequest(); x.open('GET', '/');
      x.setRequestHeader('bad name', 'b'); },
    () => { const x = new XMLHttpRequest(); x.open('GET', '/');
      x.setRequestHeader('a', 'line\\nbreak'); },
    () => { const x = new XMLHttpRequest(); x.open('GET', '/'); x.send();
      x.send(); },
    () => { const x = new XMLHttpRequest(); x.responseType = 'json';
      return x.responseText; },
    () => new XMLHttpRequestUpload(),
    () => new XMLHttpRequest().open('GET'),
  ].map(thrown)`);
  expect('thrown', thrown, ['SyntaxError', 'SecurityError', 'SyntaxError',
    'InvalidAccessError', 'InvalidStateError', 'InvalidStateError',
    'SyntaxError', 'SyntaxError', 'InvalidStateError', 'InvalidStateError',
    'TypeError', 'TypeError']);
  const shape = await frame.runScriptInWindow(`(() => {
    const x = new XMLHttpRequest();
    return [x instanceof EventTarget, x.upload instanceof XMLHttpRequestUpload,
      x.upload instanceof XMLHttpRequestEventTarget, XMLHttpRequest.DONE,
      x.LOADING, x.readyState, x.responseType, x.timeout, x.withCredentials,
      String(x), Object.keys(window).includes('XMLHttpRequest')];
  })()`);
  expect('shape', shape, [true, true, true, 4, 3, 0, '', 0, false,
    '[object XMLHttpRequest]', false]);

  window.destroy();
  for (const response of held) response.destroy();
  server.close();
  for (const failure of failures) console.log(failure);
  if (failures.length > 0) process.exit(1);
  console.log('ok');
  app.quit();
});
