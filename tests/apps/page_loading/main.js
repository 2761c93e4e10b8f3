// When a page's load event comes, seen by pages in real renderers on a
// loopback server: it waits for the page's iframes (in its own renderer
// and in another), each iframe's own load first; a removed, refused,
// failed or crashed child lets it go, one that never loads holds it.
// Removing an iframe's srcdoc shows its src again. A document's referrer
// (trimmed for another origin), lastModified and processing instructions
// are as browsers give them. BroadcastChannel messages reach the other
// channels of their name and origin in the session, in the page's renderer
// and in others. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's log, once `window.done`; null when it never comes.
async function logOf(contents, ready = 'window.done') {
  for (let i = 0; i < 400; i++) {
    const log = await contents.mainFrame.runScriptInWindow(
      `${ready} ? window.log : null`).catch(() => null);
    if (log) return log;
    await sleep(10);
  }
  return null;
}

const hanging = [];
let port = 0;
const self = () => `http://127.0.0.1:${port}`;
const other = () => `http://localhost:${port}`;

// A parent that logs its iframe's load, its body's onload, its window's
// load with the ready state, and the ready state a while after parsing.
const parent = (frame, script = '') => `<!doctype html>
<body onload="log.push('body onload')">
<script>window.log = [];</script>
${frame}
<script>
const frame = document.querySelector('iframe');
if (frame) frame.addEventListener('load', () => log.push('iframe load'));
addEventListener('load', () => {
  log.push('window load ' + document.readyState);
  window.done = true;
});
setTimeout(() => {
  log.push('later ' + document.readyState);
  window.held = true;
  fetch('/release');
}, 300);
${script}
</script></body>`;

// A slow child answers once its parent looked at its ready state.
let slow = [];
let released = false;
const answerSlow = (response) => {
  response.setHeader('Content-Type', 'text/html');
  response.end('<p>child</p>');
};

const routes = {
  '/slow': (request, response) => {
    if (released) answerSlow(response);
    else slow.push(response);
  },
  '/release': (request, response) => {
    released = true;
    slow.forEach(answerSlow);
    slow = [];
    response.end();
  },
  '/hang': (request, response) => hanging.push(response),
  '/held': (request, response) => {
    response.setHeader('Content-Type', 'text/html');
    response.end('<p>held</p><img src="/hang">');
  },
  '/a': (request, response) => {
    response.setHeader('Content-Type', 'text/html');
    response.end('<p>from src</p>');
  },
  '/same': () => parent('<iframe src="/slow"></iframe>'),
  '/cross': () => parent(`<iframe src="${other()}/slow"></iframe>`),
  '/nested': () => parent(`<iframe srcdoc="<iframe src='${self()}/slow'>` +
    '</iframe>"></iframe>'),
  '/removed': () => parent('<iframe src="/hang"></iframe>',
    'setTimeout(() => frame.remove(), 500);'),
  '/refused': () => parent('<iframe src="/refused"></iframe>'),
  '/failed': () => parent(`<iframe src="http://127.0.0.1:1/"></iframe>`),
  '/crashed': () => parent(`<iframe src="${other()}/held"></iframe>`),
  '/script-added': () => parent('',
    `const added = document.createElement('iframe');
     added.src = '/slow';
     added.onload = () => log.push('added iframe load');
     document.body.append(added);`),
  '/srcdoc': () => `<!doctype html><script>window.log = [];</script>
<iframe id="a" src="/a" srcdoc="<p>from srcdoc</p>"></iframe>
<iframe id="b" srcdoc="<p>from srcdoc</p>"></iframe>
<script>
const text = (f) => f.contentDocument && f.contentDocument.body ?
  f.contentDocument.body.textContent : null;
addEventListener('load', () => {
  log.push([text(a), text(b)]);
  let pending = 2;
  for (const f of [a, b]) {
    f.onload = () => {
      log.push(f.id + ' ' + f.contentWindow.location.href.replace(/^http:[^/]*\\/\\/[^/]*/, '') + ' ' + JSON.stringify(text(f)));
      if (--pending === 0) window.done = true;
    };
    f.removeAttribute('srcdoc');
  }
});
</script>`,
};

// The referrer pages: where they came from, and links to go on.
const referred = {};
const links = () => `<a id="same" href="/ref-b">b</a>
<a id="cross" href="${other()}/ref-c">c</a>
<iframe src="/ref-frame"></iframe><iframe src="${other()}/ref-frame"></iframe>
<iframe srcdoc="<script>parent.srcdocReferrer = document.referrer</script>">
</iframe>`;
Object.assign(routes, {
  '/ref-a': () => links(),
  '/ref-b': () => '<p>b</p>',
  '/ref-c': () => '<p>c</p>',
  '/ref-frame': () => '<p>frame</p>',
  '/modified': (request, response) => {
    response.setHeader('Content-Type', 'text/html');
    response.setHeader('Last-Modified', 'Wed, 21 Oct 2015 07:28:00 GMT');
    response.end('<p>old</p>');
  },
});

// Channel pages: each listens on 'news' and logs what it hears.
const listener = (label) => `<script>
window.heard = [];
const channel = new BroadcastChannel('news');
channel.onmessage = (event) => heard.push(['${label}', event.data,
  event.origin, event instanceof MessageEvent]);
new BroadcastChannel('other').onmessage = () => heard.push('other name');
</script>`;
Object.assign(routes, {
  '/bc': () => listener('page') +
    '<iframe src="/bc-frame"></iframe>',
  '/bc-frame': () => listener('frame'),
  '/bc-window': () => listener('window'),
});

const server = http.createServer((request, response) => {
  const { pathname } = new URL(request.url, 'http://host');
  if (pathname.startsWith('/ref-')) {
    referred[pathname + ' ' + request.headers.host.split(':')[0]] =
      request.headers.referer || '';
  }
  const route = routes[pathname];
  if (!route) {
    response.statusCode = 404;
    response.end();
    return;
  }
  const page = route(request, response);
  if (typeof page === 'string') {
    response.setHeader('Content-Type', 'text/html');
    response.end(page);
  }
});

async function loadChecks() {
  const held = ['later interactive'];
  const waited = [...held, 'iframe load', 'body onload',
    'window load complete'];
  // path, the log expected, what the main script does once the page holds.
  const cases = [
    ['/same', waited],
    ['/cross', waited],
    ['/nested', waited],
    ['/script-added', [...held, 'added iframe load', 'body onload',
      'window load complete']],
    ['/removed', [...held, 'body onload', 'window load complete']],
    ['/refused', ['body onload', 'window load complete']],
    ['/failed', ['iframe load', 'body onload', 'window load complete']],
    ['/crashed', [...held, 'body onload', 'window load complete'],
      async (contents) => {
        const [child] = contents.mainFrame.frames;
        if (child.osProcessId === contents.mainFrame.osProcessId) {
          failures.push('crashed: the child shares its parent\'s renderer');
          return;
        }
        process.kill(child.osProcessId, 'SIGKILL');
      }],
  ];
  for (const [path, expected, act] of cases) {
    released = false;
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    contents.on('will-frame-navigate', (event) => {
      if (event.url.endsWith('/refused')) event.preventDefault();
    });
    contents.loadPage(`http://127.0.0.1:${port}${path}`, {});
    if (act) {
      if (!await logOf(contents, 'window.held')) {
        failures.push(`${path}: the page never held`);
      } else {
        await act(contents);
      }
    }
    // The parent's look at its ready state may come before a fast end or
    // after; only where the case holds the load is its place known.
    let log = await logOf(contents);
    if (log && !expected.includes(held[0])) {
      log = log.filter((line) => !line.startsWith('later'));
    }
    expect(path, log, expected);
    window.destroy();
  }
}

async function srcdocChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  contents.loadPage(`http://127.0.0.1:${port}/srcdoc`, {});
  // The two frames load in either order.
  const [before, ...after] = (await logOf(contents)) || [];
  expect('srcdoc removed', [before, after.sort()], [
    ['from srcdoc', 'from srcdoc'],
    ['a /a "from src"', 'b about:blank ""'],
  ]);
  window.destroy();
}

async function load(contents, url) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

const run = (contents, script) => contents.mainFrame.runScriptInWindow(script);

// Where a navigation comes from, as the document and the server see it.
async function referrerChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const a = `${self()}/ref-a?x=1#part`;
  await load(contents, a);
  const full = `${self()}/ref-a?x=1`;
  const frames = contents.mainFrame.frames;
  const seen = {
    'typed first load': await run(contents, 'document.referrer'),
    'same-origin frame': await frames[0].runScriptInWindow('document.referrer'),
    'cross-origin frame':
      await frames[1].runScriptInWindow('document.referrer'),
    'srcdoc frame': await run(contents, 'window.srcdocReferrer'),
  };
  for (const [id, name] of [['same', 'same-origin link'],
    ['cross', 'cross-origin link']]) {
    if (contents.getURL() !== a) await load(contents, a);
    await new Promise((resolve) => {
      contents.once('did-finish-load', resolve);
      run(contents, `document.getElementById('${id}').click()`);
    });
    seen[name] = await run(contents, 'document.referrer');
  }
  expect('referrers', seen, {
    'typed first load': '',
    'same-origin frame': full,
    'cross-origin frame': `${self()}/`,
    'srcdoc frame': full,
    'same-origin link': full,
    'cross-origin link': `${self()}/`,
  });
  // The server hears what the document says.
  expect('sent referrers', [referred['/ref-a 127.0.0.1'],
    referred['/ref-frame 127.0.0.1'], referred['/ref-frame localhost'],
    referred['/ref-b 127.0.0.1'], referred['/ref-c localhost']],
  ['', full, `${self()}/`, full, `${self()}/`]);
  window.destroy();
}

// lastModified in the standard's form and local time; the response's
// header when it has one, else now.
async function documentChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const two = (n) => String(n).padStart(2, '0');
  const form = (date) => `${two(date.getMonth() + 1)}/${two(date.getDate())}/` +
    `${date.getFullYear()} ${two(date.getHours())}:${two(date.getMinutes())}:` +
    `${two(date.getSeconds())}`;
  await load(contents, `${self()}/modified`);
  expect('lastModified from the header', await run(contents,
    'document.lastModified'), form(new Date('Wed, 21 Oct 2015 07:28:00 GMT')));
  await load(contents, `${self()}/ref-b`);
  const before = Date.now() - 1000;
  const now = await run(contents, 'document.lastModified');
  const [month, day, year, hour, minute, second] =
    now.split(/[/ :]/).map(Number);
  const read = new Date(year, month - 1, day, hour, minute, second).getTime();
  if (!/^\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d$/.test(now) || read < before - 1000 ||
      read > Date.now() + 1000) {
    failures.push(`lastModified without a header: ${now}`);
  }
  expect('processing instructions', await run(contents, `(() => {
    const attempt = (fn) => {
      try { fn(); return 'no error'; } catch (e) {
        return e.name + (e instanceof DOMException ? ' DOMException' : '');
      }
    };
    const pi = document.createProcessingInstruction('xml-stylesheet',
      'href="a.css"');
    const p = document.createElement('p');
    p.append('x', pi);
    const copy = p.cloneNode(true);
    document.body.append(pi);
    return [pi.nodeType, pi.nodeName, pi.target, pi.data,
      pi instanceof ProcessingInstruction, pi instanceof CharacterData,
      copy.innerHTML, p.innerHTML,
      pi.parentNode === document.body,
      attempt(() => document.createProcessingInstruction('1x', 'd')),
      attempt(() => document.createProcessingInstruction('a b', 'd')),
      attempt(() => document.createProcessingInstruction('a', 'b?>c')),
      attempt(() => document.createProcessingInstruction('a'))];
  })()`), [7, 'xml-stylesheet', 'xml-stylesheet', 'href="a.css"', true, true,
    'x<?xml-stylesheet href="a.css">', 'x', true,
    'InvalidCharacterError DOMException', 'InvalidCharacterError DOMException',
    'InvalidCharacterError DOMException', 'TypeError']);
  window.destroy();
}

// A message goes to every other channel of its name and origin in the
// session: another channel of the sender's page, its iframe (one
// renderer), another window (another renderer); never to another origin or
// session, nor back to the sending channel.
async function broadcastChecks() {
  const open = async (url, webPreferences = {}) => {
    const window = new WebPageWindow({ show: false, webPreferences });
    await load(window.webContents, url);
    return window;
  };
  const sender = await open(`${self()}/bc`);
  const windows = [sender, await open(`${self()}/bc-window`),
    await open(`${other()}/bc-window`),
    await open(`${self()}/bc-window`, { partition: 'elsewhere' })];
  const contents = sender.webContents;
  const results = await run(contents, `(() => {
    const attempt = (fn) => {
      try { fn(); return 'no error'; } catch (e) { return e.name; }
    };
    const own = new BroadcastChannel('news');
    own.onmessage = () => heard.push('sender heard itself');
    const closed = new BroadcastChannel('news');
    closed.onmessage = () => heard.push('closed heard');
    closed.close();
    closed.close();
    own.postMessage({ text: 'hi', list: [1, 2] });
    return [own.name, attempt(() => closed.postMessage('x')),
      attempt(() => own.postMessage(() => {})),
      attempt(() => new BroadcastChannel()), typeof own.onmessageerror];
  })()`);
  expect('channel errors', results,
    ['news', 'InvalidStateError', 'DataCloneError', 'TypeError', 'object']);
  await sleep(300);
  const message = { list: [1, 2], text: 'hi' };
  const heard = [];
  heard.push(await run(contents, 'heard'));
  heard.push(await contents.mainFrame.frames[0].runScriptInWindow('heard'));
  for (const window of windows.slice(1)) {
    heard.push(await run(window.webContents, 'heard'));
  }
  expect('broadcast', heard, [
    [['page', message, self(), true]],
    [['frame', message, self(), true]],
    [['window', message, self(), true]],
    [],
    [],
  ]);
  for (const window of windows) window.destroy();
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  try {
    await loadChecks();
    await srcdocChecks();
    await referrerChecks();
    await documentChecks();
    await broadcastChecks();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const response of hanging) response.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
