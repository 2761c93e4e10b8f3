// What a hostile page reaches, tried against pages in real renderers:
// Node.js only where the page's preferences ask for it, carried values that
// keep a "__proto__" key as their own, the modules of a sandboxed preload,
// and no local file for a page that is not a file itself. Each check prints
// "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const http = require('http');
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const fileUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const secretPath = path.join(__dirname, 'pages', 'secret.html');
const secretUrl = fileUrl('secret.html');
const preload = path.join(__dirname, 'preload.js');

// Probe pages, served from loopback.
const pages = {
  '/node': `<script>
    const seen = {};
    for (const name of ['require', 'process', 'module', 'Buffer', 'global',
      'setImmediate']) {
      seen[name] = typeof globalThis[name];
    }
    let read = null;
    try {
      read = require('fs').readFileSync(${JSON.stringify(secretPath)}, 'utf8');
    } catch (error) {}
    report({ kind: 'page', seen, read: read !== null,
             engineFetch: typeof _pagefetch !== 'function' ||
                 fetch === _pagefetch });
  </script>`,
  '/proto': `<script>
    const hostile = () =>
      JSON.parse('{"__proto__":{"isAdmin":true},"n":1}');
    const describe = (value) => ({
      own: Object.prototype.hasOwnProperty.call(value, '__proto__'),
      admin: value.isAdmin === true,
      plain: Object.getPrototypeOf(value) === Object.prototype,
    });
    report({ kind: 'page',
      taken: api.take(hostile()),
      inArray: api.take([hostile()]),
      inMap: api.take(new Map([['k', hostile()]])),
      given: describe(api.give()) });
  </script>`,
  '/framed': `<iframe src="${secretUrl}"></iframe>
    <script>
      fetch(${JSON.stringify(secretUrl)}).then((response) => response.text())
        .then((text) => report({ kind: 'page', fetched: text }),
              (error) => report({ kind: 'page', fetched: error.message }));
    </script>`,
  '/framed-redirect': '<iframe src="/redirect"></iframe>',
};

let origin = '';
const server = http.createServer((request, response) => {
  if (request.url === '/redirect') {
    response.writeHead(302, { Location: secretUrl });
    response.end();
    return;
  }
  const page = pages[request.url];
  response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html' });
  response.end(page ? `<!DOCTYPE html><title>probe</title>${page}` : '');
});

// Reports of each page's preload and scripts, in arrival order.
const reports = new Map();
const waiters = new Map();
function collect(channel) {
  ipc.on(channel, (event, value) => {
    const key = `${event.sender.id} ${channel}`;
    if (!reports.has(key)) reports.set(key, []);
    reports.get(key).push(value);
    const waiter = waiters.get(key);
    if (waiter && reports.get(key).length >= waiter.count) {
      waiters.delete(key);
      waiter.resolve(reports.get(key));
    }
  });
}
collect('report');
collect('clone');
collect('clone-seen');
function received(contents, channel, count) {
  const key = `${contents.id} ${channel}`;
  const list = reports.get(key) || [];
  if (list.length >= count) return Promise.resolve(list);
  return new Promise((resolve) => waiters.set(key, { count, resolve }));
}
const byKind = (list) => Object.fromEntries(list.map((r) => [r.kind, r]));

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

// Every URL the page's frames committed.
function committed(contents) {
  const urls = [];
  contents.on('did-frame-navigate', (event, url) => urls.push(url));
  return urls;
}

function open(webPreferences) {
  return new WebPageWindow({ webPreferences: { preload, ...webPreferences } });
}

const kNoNode = {
  require: 'undefined', process: 'undefined', module: 'undefined',
  Buffer: 'undefined', global: 'undefined', setImmediate: 'undefined',
};
const kClean = { own: true, admin: false, plain: true };
const kModules = ['clipboard', 'environment', 'shell', 'command_line',
  'native_image', 'archive', 'script_utilities', 'certificate_test',
  'shell_test'];

const checks = {
  async 'a page reaches Node.js only when its preferences ask for it'() {
    const cases = [
      [{ sandbox: false, contextIsolation: false }, false],
      [{ sandbox: false, contextIsolation: false, nodeIntegration: false },
       false],
      [{ sandbox: false, contextIsolation: false, nodeIntegration: true },
       true],
      [{ sandbox: true, contextIsolation: false }, false],
      [{ sandbox: false, contextIsolation: true }, false],
      [{ sandbox: true, contextIsolation: true }, false],
    ];
    for (const [webPreferences, node] of cases) {
      const label = JSON.stringify(webPreferences);
      const window = open(webPreferences);
      const contents = window.webContents;
      await load(contents, origin + '/node');
      const seen = byKind(await received(contents, 'report', 3));
      assert.strictEqual(seen.page.read, node, label);
      if (node) {
        assert.strictEqual(seen.page.seen.require, 'function', label);
      } else {
        assert.deepStrictEqual(seen.page.seen, kNoNode, label);
        assert.strictEqual(seen.page.engineFetch, true, label);
      }
      // The preload keeps what it was given, also in later callbacks.
      if (!webPreferences.sandbox) {
        assert.strictEqual(seen.preload.files, 'function', label);
        assert.strictEqual(seen.later.warning, 'CrashKeyWarning', label);
      }
      assert.strictEqual(seen.later.process, 'number', label);
      window.destroy();
    }
  },

  async 'carried values keep a "__proto__" key as their own member'() {
    for (const sandbox of [true, false]) {
      const window = open({ sandbox, contextIsolation: true });
      const contents = window.webContents;
      await load(contents, origin + '/proto');
      const { page } = byKind(await received(contents, 'report', 3));
      for (const name of ['taken', 'inArray', 'inMap', 'given']) {
        assert.deepStrictEqual(page[name], kClean, `${name} sandbox ${sandbox}`);
      }
      // Messages between the main script and the page clone the same way.
      const [sent] = await received(contents, 'clone', 1);
      assert.ok(Object.prototype.hasOwnProperty.call(sent, '__proto__'));
      assert.strictEqual(sent.isAdmin, undefined);
      assert.strictEqual(Object.getPrototypeOf(sent), Object.prototype);
      contents.send('clone', JSON.parse('{"__proto__":{"isAdmin":true}}'));
      const [seen] = await received(contents, 'clone-seen', 1);
      assert.deepStrictEqual(seen, kClean, `sandbox ${sandbox}`);
      window.destroy();
    }
  },

  async 'a preload reaches no test control, a sandboxed one no system module'() {
    for (const sandbox of [true, false]) {
      const window = open({ sandbox, contextIsolation: true });
      const contents = window.webContents;
      await load(contents, origin + '/proto');
      const { preload } = byKind(await received(contents, 'report', 1));
      assert.strictEqual(preload.sandboxed, sandbox);
      assert.deepStrictEqual(preload.vireo, ['bridge', 'crashReporter', 'fileUtils', 'ipc', 'pageFrame']);
      if (sandbox) {
        assert.deepStrictEqual(preload.byRequire, kModules);
        assert.deepStrictEqual(preload.byBinding, kModules);
        assert.strictEqual(preload.features, 'function');
      } else {
        assert.deepStrictEqual(preload.byBinding,
                               ['certificate_test', 'shell_test']);
      }
      window.destroy();
    }
  },

  async 'a page that is not a file loads no file into a frame, nor fetches one'() {
    const cases = [
      // page, web preferences, whether the file is reached
      [origin + '/framed', {}, false],
      [origin + '/framed', { sandbox: false }, false],
      [fileUrl('framed.html'), {}, true],
      [origin + '/framed', { webSecurity: false }, true],
    ];
    for (const [url, webPreferences, reached] of cases) {
      const label = `${url} ${JSON.stringify(webPreferences)}`;
      const window = open(webPreferences);
      const contents = window.webContents;
      const urls = committed(contents);
      await load(contents, url);
      assert.strictEqual(urls.includes(secretUrl), reached, label);
      const [frame] = contents.mainFrame.frames;
      assert.strictEqual(frame.url === secretUrl, reached, label);
      if (url.startsWith(origin)) {
        const { page } = byKind(await received(contents, 'report', 3));
        assert.strictEqual(page.fetched, 'Failed to fetch', label);
      }
      window.destroy();
    }
  },

  async 'a redirect from the web never lands on a file'() {
    for (const url of [origin + '/redirect', origin + '/framed-redirect']) {
      const window = open({});
      const contents = window.webContents;
      const urls = committed(contents);
      await load(contents, url);
      assert.ok(!urls.includes(secretUrl), url);
      assert.notStrictEqual(contents.getURL(), secretUrl, url);
      window.destroy();
    }
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  console.log(`${Object.keys(checks).length - failed} passed`);
  process.exit(failed ? 1 : 0);
});
