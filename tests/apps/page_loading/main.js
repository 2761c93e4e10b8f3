// When a page's load event comes, seen by pages in real renderers on a
// loopback server: it waits for the page's iframes (in its own renderer
// and in another), each iframe's own load first; a removed, refused,
// failed or crashed child lets it go, one that never loads holds it.
// Removing an iframe's srcdoc shows its src again. Prints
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
}, 300);
${script}
</script></body>`;

const routes = {
  '/slow': (request, response) => setTimeout(() => {
    response.setHeader('Content-Type', 'text/html');
    response.end('<p>child</p>');
  }, 400),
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

const server = http.createServer((request, response) => {
  const route = routes[request.url];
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
  // The slow child answers after the parent's look at its ready state.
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
    expect(path, await logOf(contents), expected);
    window.destroy();
  }
}

async function srcdocChecks() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  contents.loadPage(`http://127.0.0.1:${port}/srcdoc`, {});
  expect('srcdoc removed', await logOf(contents), [
    ['from srcdoc', 'from srcdoc'],
    'b about:blank ""',
    'a /a "from src"',
  ]);
  window.destroy();
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  try {
    await loadChecks();
    await srcdocChecks();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const response of hanging) response.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
