// A page's own navigations through the real executable: links, location
// and forms reach will-navigate (and stay when it is prevented), forms
// send their data to a loopback server, the page's history moves inside
// its document, beforeunload is asked on the way out, and clicks have a
// browser's default actions. Prints "FAILED <name>: <why>" for each check
// that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, ipc, protocol, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});
protocol.registerSchemesAsPrivileged([
  { scheme: 'navtest', privileges: { standard: true, secure: true } },
]);

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(name, test) {
  for (let i = 0; i < 300; i++) {
    if (test()) return true;
    await sleep(10);
  }
  failures.push(`${name}: timed out`);
  return false;
}

// Polls the page until `code` gives a value other than undefined.
async function valueOf(run, name, code) {
  for (let i = 0; i < 300; i++) {
    const value = await run(code);
    if (value !== undefined && value !== null) return value;
    await sleep(10);
  }
  failures.push(`${name}: timed out`);
  return undefined;
}

// What the server was asked, newest last.
const requests = [];
const server = http.createServer((request, response) => {
  let body = '';
  request.setEncoding('latin1');
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    const url = new URL(request.url, 'http://localhost');
    requests.push({ method: request.method, url: request.url,
      type: request.headers['content-type'] || '', body });
    const file = path.join(__dirname, 'pages', path.basename(url.pathname));
    response.setHeader('Content-Type', 'text/html; charset=utf-8');
    if (url.pathname === '/other') {
      // A POST answered "see other" goes on as a GET.
      response.writeHead(303, { Location: '/landed' });
      response.end();
    } else if (url.pathname.endsWith('.html') && fs.existsSync(file)) {
      response.end(fs.readFileSync(file));
    } else {
      response.end(`<!doctype html><title>${request.method}</title>`);
    }
  });
});

// Runs `code` in the page and waits for the page it navigates to.
function navigateBy(contents, code) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.mainFrame.runScriptInWindow(code);
  });
}

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const seen = [];
  let prevent = false;
  contents.on('will-navigate', (event, url) => {
    seen.push(`will-navigate ${url.replace(base, '/')}`);
    if (prevent) event.preventDefault();
  });
  contents.on('did-navigate', (event, url) =>
    seen.push(`did-navigate ${url.replace(base, '/')}`));
  contents.on('did-navigate-in-page', (event, url) =>
    seen.push(`in-page ${url.replace(base, '/')}`));
  contents.on('before-unload-result', (event, proceed) =>
    seen.push(`before-unload-result ${proceed}`));
  const page = base + 'page.html';
  await load(contents, page);

  // Location reads the document's URL with the runtime's parser.
  expect('location', await run(`[location.href, location.protocol,
    location.host === location.hostname + ':' + location.port,
    location.pathname, location.search, location.hash, location.origin,
    String(location), document.URL === location.href,
    document.location === location].join(' ')`),
    `${page} http: true /page.html   ${base.slice(0, -1)} ${page} true true`);

  // A link, a location change and a form post are stopped by a prevented
  // will-navigate; the page stays and nothing reaches the server.
  prevent = true;
  seen.length = 0;
  const before = requests.length;
  await run(`document.getElementById('link').click()`);
  await until('prevented link', () => seen.length >= 1);
  await run(`location.href = 'next.html?from=location'`);
  await until('prevented location', () => seen.length >= 2);
  await run(`document.getElementById('post-submit').click()`);
  await until('prevented post', () => seen.length >= 3);
  await sleep(100);
  expect('prevented', seen, ['will-navigate /next.html',
    'will-navigate /next.html?from=location', 'will-navigate /submit']);
  expect('prevented requests', requests.length, before);
  expect('prevented url', contents.getURL(), page);
  prevent = false;

  // A link inside a link's child is followed, by a dispatched MouseEvent.
  seen.length = 0;
  await navigateBy(contents, `document.getElementById('link').dispatchEvent(
    new MouseEvent('click', { bubbles: true, cancelable: true }))`);
  expect('link', seen, ['will-navigate /next.html', 'did-navigate /next.html']);
  // The page left with pagehide and unload.
  expect('unload events', await run('window.left'), 'pagehide unload');

  // Forms: GET puts the entries in the query; POST sends them as the
  // enctype says, the submitter's name and value with them.
  await load(contents, page);
  seen.length = 0;
  await navigateBy(contents, `document.getElementById('get').requestSubmit()`);
  const query = '/search?q=a+b%26c&c=on&s=2';
  expect('get form url', seen.includes(`did-navigate ${query}`), true);
  expect('get form', requests[requests.length - 1],
    { method: 'GET', url: query, type: '', body: '' });
  await load(contents, page);
  await navigateBy(contents, `document.getElementById('post-submit').click()`);
  expect('post form', requests[requests.length - 1], {
    method: 'POST', url: '/submit',
    type: 'application/x-www-form-urlencoded',
    body: 'a=1&t=x+y%0D%0Az&sub=Send',
  });
  await load(contents, page);
  await navigateBy(contents, `document.getElementById('other-submit').click()`);
  expect('formaction and see other', requests.slice(-2).map(
    ({ method, url, body }) => `${method} ${url} ${body}`), [
    'POST /other a=1&t=x+y%0D%0Az&other=Other', 'GET /landed ']);
  await load(contents, page);
  await navigateBy(contents, `document.getElementById('multi').submit()`);
  const multi = requests[requests.length - 1];
  const boundary = multi.type.split('boundary=')[1];
  expect('multipart', multi.body.split(boundary).join('B'), [
    '--B\r\nContent-Disposition: form-data; name="a"\r\n\r\n\xc3\xa9\r\n',
    '--B\r\nContent-Disposition: form-data; name="f"; filename=""\r\n' +
      'Content-Type: application/octet-stream\r\n\r\n\r\n',
    '--B\r\nContent-Disposition: form-data; name="r"\r\n\r\ny\r\n',
    '--B--\r\n'].join(''));

  // Every way of submitting builds the entry list `new FormData(form)`
  // makes: what a bubbling `formdata` listener changes reaches the
  // server; a FormData or submit() of the form inside the listener is
  // refused or ignored. [how, expected request].
  const kFormData = [
    ["document.getElementById('post').requestSubmit()",
      'POST /submit a=1&extra=1'],
    ["document.getElementById('post-submit').click()",
      'POST /submit a=1&sub=Send&extra=1'],
    ["document.getElementById('get').submit()",
      'GET /search?q=a+b%26c&c=on&s=2&extra=1 '],
    ["document.getElementById('multi').submit()",
      'POST /submit --B\r\nContent-Disposition: form-data; name="a"\r\n\r\n' +
      '\xc3\xa9\r\n--B\r\nContent-Disposition: form-data; name="f"; ' +
      'filename=""\r\nContent-Type: application/octet-stream\r\n\r\n\r\n' +
      '--B\r\nContent-Disposition: form-data; name="r"\r\n\r\ny\r\n' +
      '--B\r\nContent-Disposition: form-data; name="extra"\r\n\r\n1\r\n' +
      '--B\r\nContent-Disposition: form-data; name="h"; filename="h.txt"' +
      '\r\nContent-Type: text/plain\r\n\r\nhi\r\n--B--\r\n'],
  ];
  for (const [how, expected] of kFormData) {
    await load(contents, page);
    await run(`document.addEventListener('formdata', (event) => {
      let refused = '';
      try { new FormData(event.target); } catch (e) { refused = e.name; }
      event.target.submit();
      localStorage.heard = JSON.stringify([event instanceof FormDataEvent,
        event.formData instanceof FormData, event.bubbles, event.cancelable,
        event.formData.has(event.target.elements[0].name), refused]);
      event.formData.delete('t');
      event.formData.append('extra', '1');
      if (event.target.id === 'multi') {
        event.formData.append('h', new Blob(['hi'], { type: 'text/plain' }),
          'h.txt');
      }
    }); 0`);
    const sent = requests.length;
    await navigateBy(contents, how);
    const { method, url, type, body } = requests[requests.length - 1];
    const boundary = type.split('boundary=')[1];
    expect(`formdata ${how}`, [requests.length - sent,
      `${method} ${url} ${boundary ? body.split(boundary).join('B') : body}`,
      JSON.parse(await run('localStorage.heard'))],
    [1, expected, [true, true, true, false, true, 'InvalidStateError']]);
  }

  // A listener that takes the form out of its document stops the
  // submission.
  await load(contents, page);
  const unsent = requests.length;
  await run(`document.addEventListener('formdata', (event) =>
    event.target.remove()); document.getElementById('post').requestSubmit()`);
  await sleep(200);
  expect('formdata listener removes its form', [requests.length - unsent,
    contents.getURL()], [0, page]);

  // A required field that is empty keeps the form from submitting.
  await load(contents, page);
  const count = requests.length;
  expect('invalid form', await run(`
    let invalid = 0;
    document.querySelector('[name=n]').addEventListener('invalid', () => invalid++);
    document.getElementById('required').requestSubmit();
    invalid`), 1);

  // History: pushState and fragments move inside the document and reach
  // the main script as in-page navigations; a fragment navigation, back
  // and forward fire popstate and hashchange with the entries' state.
  seen.length = 0;
  const size = contents.getHistorySize();
  expect('history length', await run('history.length'), size);
  expect('push', await run(`history.pushState({ n: 1 }, '', 'pushed?x=1');
    [history.length, location.pathname, location.search, history.state.n]`),
    [size + 1, '/pushed', '?x=1', 1]);
  await run(`location.hash = 'frag'`);
  await until('in-page', () => seen.length >= 2);
  expect('in-page', seen, ['in-page /pushed?x=1', 'in-page /pushed?x=1#frag']);
  expect('history size', contents.getHistorySize(), size + 2);
  await run('history.back()');
  await until('back', () => contents.getURL() === base + 'pushed?x=1');
  await run('history.go(-1)');
  await until('back again', () => contents.getURL() === page);
  contents.navForward();
  await until('forward', () => contents.getURL() === base + 'pushed?x=1');
  expect('popstate', await valueOf(run, 'popstate',
    'window.events.length >= 6 ? window.events : undefined'), [
    'popstate null /pushed#frag',
    'hashchange frag',
    'popstate {"n":1} /pushed',
    'hashchange ',
    'popstate null /page.html',
    'popstate {"n":1} /pushed',
  ]);
  expect('replaceState', await run(`history.replaceState('r', '');
    [history.length, history.state]`), [size + 2, 'r']);
  expect('cross-origin pushState', await run(`
    try { history.pushState(null, '', 'http://other.invalid/'); 'pushed' }
    catch (error) { error.name }`), 'SecurityError');
  expect('uncloneable state', await run(`
    [() => 1, { node: document.body }].map((state) => {
      try { history.pushState(state, ''); return 'pushed'; }
      catch (error) { return error.name; }
    })`), ['DataCloneError', 'DataCloneError']);
  expect('requests during history', requests.length, count);

  // javascript: links run in the page's main world.
  await run(`document.getElementById('script-link').click()`);
  expect('javascript link', await valueOf(run, 'javascript link',
    'window.fromLink'), 'object');

  // A web page may not navigate to a file.
  seen.length = 0;
  await run(`location.href = 'file://' + ${JSON.stringify(__filename)}`);
  await sleep(200);
  expect('file refused', [seen, contents.getURL()],
    [[], base + 'pushed?x=1']);

  // Back to an entry of another document: it loads again with its state.
  // location.replace takes the current entry's place.
  await navigateBy(contents, `location.href = 'next.html'`);
  const sizeAway = contents.getHistorySize();
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.navBack();
  });
  expect('state after reload', await valueOf(run, 'state after reload',
    'history.state'), 'r');
  await navigateBy(contents, `location.replace('next.html?replaced')`);
  expect('replace', [contents.getHistorySize(), contents.getURL()],
    [sizeAway, base + 'next.html?replaced']);

  // beforeunload: a listener that refuses keeps the page on a link and on
  // a close that waits for it; the answer reaches before-unload-result.
  await load(contents, page);
  // The main script's load of a fragment stays in the document too.
  contents.loadPage(page + '#main', {});
  expect('main script fragment', await valueOf(run, 'main script fragment',
    'window.events.length >= 2 ? [location.hash, ...window.events] : undefined'),
  ['#main', 'popstate null /page.html#main', 'hashchange main']);
  await run(`addEventListener('beforeunload', (event) => {
    if (!window.letGo) event.preventDefault();
  })`);
  seen.length = 0;
  await run(`document.getElementById('link').click()`);
  await until('beforeunload link', () => seen.length >= 1);
  await sleep(100);
  expect('beforeunload link', seen, ['before-unload-result false']);
  seen.length = 0;
  contents.close({ waitForBeforeUnload: true });
  await until('beforeunload close', () => seen.length >= 1);
  expect('beforeunload close', [seen, contents.isDestroyed()],
    [['before-unload-result false'], false]);
  // The main script's next load asks too; the page now lets it go.
  await run('window.letGo = true');

  // Clicks and focus as a browser has them.
  await load(contents, base + 'actions.html');
  const { checks, log } = await run('window.run()');
  for (const [name, value] of Object.entries(checks)) {
    if (value !== true) failures.push(`actions ${name}: ${value}`);
  }
  expect('actions log', log, ['change box', 'change inner-box',
    'change inner-box', 'change r2', 'focus field', 'blur field',
    'focus button', 'blur button', 'submit submitter']);

  window.destroy();
  server.close();
  await preloadChecks(page);
  await protocolChecks();
}

// A preload's world has its own location and history; a javascript: URL
// it sets runs in the page's main world.
async function preloadChecks(page) {
  const window = new WebPageWindow({ show: false, webPreferences: {
    contextIsolation: true, preload: path.join(__dirname, 'preload.js') } });
  const contents = window.webContents;
  const reports = [];
  ipc.on('preload-navigation', (event, report) => reports.push(report));
  await load(contents, page);
  await contents.mainFrame.runScriptInWindow(`
    Location.prototype.pagePatched = 1;
    document.body.dataset.length = history.length;
    document.dispatchEvent(new Event('go-preload'))`);
  await until('preload report', () => reports.length > 0);
  expect('preload', [reports[0], await valueOf(
    (code) => contents.mainFrame.runScriptInWindow(code), 'preload',
    'window.fromPreload')],
  [{ path: '/page.html', length: true, own: true }, 'object']);
  window.destroy();
}

// A form posts its body to a protocol handler too.
async function protocolChecks() {
  const received = [];
  session.fromPartition('').protocol.registerStringProtocol('navtest',
    (request, answer) => {
      const upload = (request.uploadData || [])
        .map((part) => part.bytes.toString('latin1')).join('');
      received.push([request.method, request.url,
        request.headers['Content-Type'] || '', upload]);
      answer({ mimeType: 'text/html', data:
        '<form method=post action="/sent"><input name="k" value="v w">' +
        '<button id=b>b</button></form>' });
    });
  const window = new WebPageWindow({ show: false });
  await load(window.webContents, 'navtest://app/form');
  await window.webContents.mainFrame.runScriptInWindow(
    `document.getElementById('b').click()`);
  await until('protocol post', () => received.length > 1);
  expect('protocol post', received[1], ['POST', 'navtest://app/sent',
    'application/x-www-form-urlencoded', 'k=v+w']);
  window.destroy();
}

app.whenReady().then(main).catch((error) => {
  failures.push(`threw: ${error && error.stack}`);
}).finally(() => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
});
