// The session's web-request listeners against a loopback server this app
// runs: a page with a script and an iframe, then net-module requests.
// Prints each failed check and exits 1 when any failed.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, net, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const show = (value) => JSON.stringify(value);
const tick = (ms = 20) => new Promise((resolve) => setTimeout(resolve, ms));

const requests = [];
const pages = {
  '/index.html': ['text/html',
    '<script src="/s.js"></script><iframe src="/frame.html"></iframe>'],
  '/s.js': ['application/javascript', 'window.ran = (window.ran || 0) + 1;'],
  '/t.js': ['application/javascript', 'window.ranT = true;'],
  '/cached.html': ['text/html', '<script src="/cached.js"></script>'],
  '/cached.js': ['application/javascript', 'window.cached = true;'],
  '/frame.html': ['text/html', '<p>frame</p>'],
  '/plain.html': ['text/html', '<p>plain</p>'],
  '/cookie.html': ['text/html', '<script src="/cookie.js"></script>'],
  '/redir/c': ['text/html', '<p>end</p>'],
  '/post': ['text/html', '<p>posted</p>'],
  '/net': ['text/plain', 'net'],
};
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const url = new URL(request.url, 'http://x');
    requests.push({ path: url.pathname, method: request.method,
      headers: request.headers, body: Buffer.concat(chunks).toString() });
    if (url.pathname === '/redir/a' || url.pathname === '/redir/b') {
      response.writeHead(302, {
        Location: url.pathname === '/redir/a' ? '/redir/b' : '/redir/c',
      });
      response.end();
      return;
    }
    if (url.pathname === '/cookie.js') {
      response.writeHead(200, { 'Content-Type': 'application/javascript',
        'Set-Cookie': 'gone=1' });
      response.end('');
      return;
    }
    const page = pages[url.pathname];
    if (!page) {
      response.writeHead(404);
      response.end();
      return;
    }
    // Only the cache's own script may be kept: every other check counts
    // what reaches the server.
    response.writeHead(200, { 'Content-Type': page[0],
      'Cache-Control': url.pathname === '/cached.js' ? 'max-age=3600'
        : 'no-store', 'X-Server': 'yes' });
    response.end(page[1]);
  });
});

function load(contents, url, options = {}) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, options);
  });
}
const seen = (where) => requests.filter((r) => r.path === where).length;
const inPage = (window, expression) =>
  window.webContents.mainFrame.runScriptInWindow(expression);

function clearListeners(webRequest) {
  for (const name of ['onBeforeRequest', 'onBeforeSendHeaders',
    'onHeadersReceived', 'onSendHeaders', 'onBeforeRedirect',
    'onResponseStarted', 'onErrorOccurred', 'onCompleted']) {
    webRequest[name](null);
  }
}

function netRequest(options) {
  return new Promise((resolve) => {
    const loader = net.createUrlLoader(options);
    const result = { body: '' };
    loader.on('response-started', (event, finalUrl, head) => {
      result.head = head;
    });
    loader.on('redirect', (event, info) => { result.redirect = info; });
    loader.on('data', (event, chunk, resume) => {
      result.body += Buffer.from(chunk).toString();
      resume();
    });
    loader.on('complete', () => resolve(result));
    loader.on('error', (event, name) => {
      result.error = name;
      resolve(result);
    });
  });
}

async function pageChecks(base, ses) {
  const { webRequest } = ses;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;

  // Order, types, frames and contents.
  {
    const entries = [];
    webRequest.onBeforeRequest((details, answer) => {
      entries.push({ type: details.resourceType,
        path: new URL(details.url).pathname, frame: !!details.frame,
        contents: details.webContents === contents,
        id: details.webContentsId === contents.id });
      answer({});
    });
    await load(contents, base + '/index.html');
    await tick(100);
    check('order', show(entries.map((e) => [e.type, e.path])) === show([
      ['mainFrame', '/index.html'], ['script', '/s.js'],
      ['subFrame', '/frame.html']]), show(entries));
    check('frames-and-contents', entries.length === 3 &&
      entries.slice(1).every((e) => e.frame && e.contents && e.id),
    show(entries));
    clearListeners(webRequest);
  }

  // The second load of the cacheable script says it came from the cache.
  {
    const completed = [];
    webRequest.onCompleted({ urls: ['<all_urls>'], types: ['script'] },
      (details) => completed.push(details.fromCache));
    await load(contents, base + '/cached.html');
    await load(contents, base + '/cached.html');
    await tick(100);
    check('served-from-cache', show(completed) === show([false, true]) &&
      seen('/cached.js') === 1, show(completed));
    clearListeners(webRequest);
  }

  // A cancelled script never runs and never reaches the server.
  {
    const errors = [];
    webRequest.onBeforeRequest({ urls: [base + '/s.js'] },
      (details, answer) => answer({ cancel: true }));
    webRequest.onErrorOccurred((details) =>
      errors.push([new URL(details.url).pathname, details.error]));
    const before = seen('/s.js');
    await load(contents, base + '/index.html');
    await tick(100);
    check('cancel-unrun', await inPage(window, 'String(window.ran)') ===
      'undefined');
    check('cancel-error', show(errors) ===
      show([['/s.js', 'net::ERR_BLOCKED_BY_CLIENT']]), show(errors));
    check('cancel-unseen', seen('/s.js') === before);
    clearListeners(webRequest);
  }

  // A listener redirect loads its target alone, seen as a 307.
  {
    const redirects = [];
    webRequest.onBeforeRequest({ urls: [base + '/s.js'] },
      (details, answer) => answer({ redirectURL: base + '/t.js' }));
    webRequest.onBeforeRedirect((details) =>
      redirects.push([details.statusCode, details.redirectURL]));
    const before = seen('/s.js');
    await load(contents, base + '/index.html');
    await tick(100);
    check('redirect-target', await inPage(window, 'String(window.ranT)') ===
      'true' && seen('/s.js') === before);
    check('redirect-307', show(redirects) === show([[307, base + '/t.js']]),
      show(redirects));
    clearListeners(webRequest);
  }

  // A server chain: one notice per hop.
  {
    const hops = [];
    webRequest.onBeforeRedirect((details) =>
      hops.push([details.statusCode, new URL(details.redirectURL).pathname]));
    await load(contents, base + '/redir/a');
    check('chain', show(hops) === show([[302, '/redir/b'], [302, '/redir/c']]),
      show(hops));
    clearListeners(webRequest);
  }

  // Request headers both ways: an added one arrives, a removed Cookie not.
  {
    await ses.cookies.set({ url: base + '/', name: 'c', value: 'v' });
    webRequest.onBeforeSendHeaders({ urls: [base + '/s.js'] },
      (details, answer) => {
        const headers = { ...details.requestHeaders, 'X-Added': 'yes' };
        delete headers.Cookie;
        answer({ requestHeaders: headers });
      });
    await load(contents, base + '/index.html');
    await tick(100);
    const sent = requests.filter((r) => r.path === '/s.js').pop();
    check('header-added', sent && sent.headers['x-added'] === 'yes',
      sent && show(sent.headers));
    check('cookie-removed', sent && sent.headers.cookie === undefined,
      sent && show(sent.headers));
    const page = requests.filter((r) => r.path === '/index.html').pop();
    check('cookie-elsewhere', page.headers.cookie === 'c=v',
      show(page.headers));
    clearListeners(webRequest);
  }

  // Response headers: an added Set-Cookie is stored, a removed one not.
  {
    const changes = [];
    const onChange = (event, cookie) => changes.push(cookie.name);
    ses.cookies.on('changed', onChange);
    webRequest.onHeadersReceived({ urls: [base + '/cookie.js'] },
      (details, answer) => answer({ responseHeaders: {
        'Content-Type': ['application/javascript'],
        'Set-Cookie': ['added=1'] } }));
    await load(contents, base + '/cookie.html');
    await tick(100);
    const added = await ses.cookies.get({ name: 'added' });
    const gone = await ses.cookies.get({ name: 'gone' });
    check('set-cookie-added', added.length === 1 && changes.includes('added'),
      show(changes));
    check('set-cookie-removed', gone.length === 0);
    ses.cookies.removeListener('changed', onChange);
    clearListeners(webRequest);
  }

  // An override status line with a Location redirects the page.
  {
    webRequest.onHeadersReceived({ urls: [base + '/plain.html'] },
      (details, answer) => answer({ statusLine: 'HTTP/1.1 302 Found',
        responseHeaders: { Location: ['/frame.html'] } }));
    await load(contents, base + '/plain.html');
    check('override-redirect', contents.getURL() === base + '/frame.html',
      contents.getURL());
    clearListeners(webRequest);
  }

  // An upload: bytes and a file, in the details and at the server.
  {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'wr-')),
      'part.txt');
    fs.writeFileSync(file, 'DEF');
    let upload;
    webRequest.onBeforeRequest({ urls: [base + '/post'] }, (details, answer) => {
      upload = details.uploadData;
      answer({});
    });
    await load(contents, base + '/post', {
      postData: [{ type: 'rawData', bytes: Buffer.from('abc') },
        { type: 'file', filePath: file }],
      extraHeaders: 'Content-Type: text/plain',
    });
    const posted = requests.filter((r) => r.path === '/post').pop();
    check('upload-details', upload && upload.length === 2 &&
      Buffer.from(upload[0].bytes).toString() === 'abc' &&
      upload[1].file === file, show(upload));
    check('upload-sent', posted && posted.method === 'POST' &&
      posted.body === 'abcDEF', show(posted));
    clearListeners(webRequest);
  }

  // Filters: a path pattern, excludes and types.
  {
    const byFilter = { path: [], exclude: [], types: [] };
    webRequest.onSendHeaders({ urls: [base + '/frame*'] },
      (details) => byFilter.path.push(new URL(details.url).pathname));
    webRequest.onResponseStarted({ urls: ['<all_urls>'],
      excludeUrls: [base + '/s.js', base + '/index.html'] },
    (details) => byFilter.exclude.push(new URL(details.url).pathname));
    webRequest.onCompleted({ urls: ['<all_urls>'], types: ['script'] },
      (details) => byFilter.types.push(new URL(details.url).pathname));
    await load(contents, base + '/index.html');
    await tick(100);
    check('filters', show(byFilter) === show({ path: ['/frame.html'],
      exclude: ['/frame.html'], types: ['/s.js'] }), show(byFilter));
    clearListeners(webRequest);
  }

  // A held answer holds the request; its window closing ends it with -3.
  {
    const errors = [];
    webRequest.onBeforeRequest({ urls: [base + '/s.js'] }, () => {});
    webRequest.onErrorOccurred((details) => errors.push(details.error));
    const before = seen('/s.js');
    contents.loadPage(base + '/index.html', {});
    await tick(300);
    check('held', seen('/s.js') === before);
    window.destroy();
    await tick(300);
    check('held-aborted', errors.includes('net::ERR_ABORTED'), show(errors));
    clearListeners(webRequest);
  }
}

async function netChecks(base, ses) {
  const { webRequest } = ses;
  webRequest.onBeforeRequest({ urls: [base + '/net'] },
    (details, answer) => answer({ cancel: true }));
  let result = await netRequest({ url: base + '/net' });
  check('net-cancel', result.error === 'net::ERR_BLOCKED_BY_CLIENT',
    show(result));
  clearListeners(webRequest);

  webRequest.onBeforeSendHeaders((details, answer) => answer({
    requestHeaders: { ...details.requestHeaders, 'X-Net': '1' } }));
  webRequest.onHeadersReceived((details, answer) => answer({
    responseHeaders: { ...details.responseHeaders, 'X-Listener': ['2'] } }));
  let shown;
  webRequest.onResponseStarted((details) => { shown = details.responseHeaders; });
  result = await netRequest({ url: base + '/net' });
  const sent = requests.filter((r) => r.path === '/net').pop();
  check('net-header-sent', sent.headers['x-net'] === '1', show(sent.headers));
  check('net-header-shown', shown && show(shown['X-Listener']) === '["2"]' &&
    result.head && show(result.head.headers['x-listener']) === '["2"]',
  show([shown, result.head]));
  clearListeners(webRequest);

  webRequest.onBeforeRequest({ urls: [base + '/plain.html'] },
    (details, answer) => answer({ redirectURL: base + '/net' }));
  result = await netRequest({ url: base + '/plain.html' });
  check('net-listener-redirect', result.redirect &&
    result.redirect.statusCode === 307 && result.body === 'net',
  show(result));
  clearListeners(webRequest);

  // A chunked upload shows its reader; the server still gets the bytes.
  let upload;
  webRequest.onBeforeRequest({ urls: [base + '/post'] }, (details, answer) => {
    upload = details.uploadData;
    answer({});
  });
  result = await netRequest({ url: base + '/post', method: 'POST',
    body: (source) => {
      source.write(Buffer.from('xyz')).then(() => source.done());
    } });
  const posted = requests.filter((r) => r.path === '/post').pop();
  check('net-chunked-reader', upload && upload.length === 1 &&
    typeof upload[0].body === 'object' && upload[0].body !== null,
  show(upload));
  check('net-chunked-sent', posted.method === 'POST' && posted.body === 'xyz',
    show(posted));
  clearListeners(webRequest);

  webRequest.onHeadersReceived({ urls: [base + '/plain.html'] },
    (details, answer) => answer({ statusLine: 'HTTP/1.1 302 Found',
      responseHeaders: { Location: ['/net'] } }));
  result = await netRequest({ url: base + '/plain.html' });
  check('net-override-redirect', result.redirect &&
    result.redirect.statusCode === 302 && result.redirect.url === base +
    '/net' && result.body === 'net', show(result));
  clearListeners(webRequest);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const ses = session.fromPartition('');
  try {
    await pageChecks(base, ses);
    await netChecks(base, ses);
  } catch (error) {
    failures.push(`threw: ${error && error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
});
