// Import maps, JSON and CSS modules and module workers of a page in a real
// renderer, served by the session's protocol handler so that each answer
// has the MIME type the check needs. Prints "FAILED <name>: <why>" for each
// check that does not hold.
const { app, protocol, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true } },
]);

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 10));

const js = (text) => ['text/javascript', text];
const sources = {
  '/lib/main.mjs': js('export default "main";'),
  '/lib/sub.mjs': js('export default "sub";'),
  '/lib/cdn.mjs': js('export default "cdn";'),
  '/lib/other.mjs': js('export default "other";'),
  '/lib/ignored.mjs': js('export default "ignored";'),
  '/escape.mjs': js('export default "escaped";'),
  '/app/second.mjs': js('export default "second";'),
  '/scoped/use.mjs': js('import lib from "lib"; export default lib;'),
  '/maps/index.html': ['text/html', `<!doctype html>
<script>
  window.results = {};
  window.errors = [];
  addEventListener('error', (e) => errors.push(e.error && e.error.name));
</script>
<script type="importmap">
{
  "imports": {
    "lib": "/lib/main.mjs",
    "lib/": "/lib/",
    "blocked": null,
    "bad/": "/not-a-prefix",
    "https://cdn.test/x.mjs": "/lib/cdn.mjs"
  },
  "scopes": { "/scoped/": { "lib": "/lib/other.mjs" } },
  "extra": 1
}
</script>
<script type="importmap">
{ "imports": { "lib": "/lib/ignored.mjs", "second": "../app/second.mjs" } }
</script>
<script type="importmap">{ not json</script>
<script type="importmap">[1]</script>
<script type="importmap" src="/map.json"
  onerror="results.external = 'error event'"></script>
<script type="module">
  import main from 'lib';
  import sub from 'lib/sub.mjs';
  import cdn from 'https://cdn.test/x.mjs';
  import second from 'second';
  import scoped from '/scoped/use.mjs';
  results.static = [main, sub, cdn, second, scoped];
  const failure = (specifier) => import(specifier).then(
    (m) => 'loaded ' + m.default, (e) => e.name + ': ' + e.message);
  results.failed = {
    blocked: await failure('blocked'),
    prefix: await failure('bad/x.mjs'),
    unmapped: await failure('unmapped'),
    backtrack: await failure('lib/../../escape.mjs'),
    late: await failure('late'),
  };
  results.dynamic = (await import('lib/sub.mjs')).default;
  results.resolve = [import.meta.resolve('lib'),
    import.meta.resolve('lib/a/b.mjs'), import.meta.resolve('./x.mjs')];
  try {
    import.meta.resolve('unmapped');
  } catch (e) {
    results.resolveError = e.name;
  }
  results.supports = ['classic', 'module', 'importmap', 'json', 'speculationrules',
    'text/javascript'].map((type) => HTMLScriptElement.supports(type));
  results.currentScript = document.currentScript;
  results.errors = errors;
  results.done = true;
</script>
<script type="importmap">{ "imports": { "late": "/lib/main.mjs" } }</script>
`],
};

function serve() {
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const { pathname } = new URL(request.url);
      const source = sources[pathname];
      if (!source) return answer({ statusCode: 404, data: '' });
      answer({ mimeType: source[0], data: source[1] });
    });
}

async function open(url) {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const messages = [];
  contents.on('page-console-log', (event) =>
    messages.push(`${event.level}: ${event.message}`));
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
  let results = null;
  for (let i = 0; i < 400; i++) {
    results = await contents.mainFrame.runScriptInWindow('window.results');
    if (results && results.done) break;
    await tick();
  }
  return { window, results, messages };
}

async function importMaps() {
  const { window, results, messages } = await open('app://host/maps/index.html');
  expect('mapped static imports', results.static,
    ['main', 'sub', 'cdn', 'second', 'other']);
  // Keys in order: the page's answer comes back with its keys sorted.
  expect('failed imports', results.failed, {
    backtrack: 'TypeError: Failed to resolve module specifier ' +
      '"lib/../../escape.mjs": it leaves its mapped prefix "lib/".',
    blocked: 'TypeError: Failed to resolve module specifier "blocked": ' +
      'its mapping for "blocked" is blocked by the import map.',
    late: 'TypeError: Failed to resolve module specifier "late". ' +
      'Relative references must start with either "/", "./", or "../".',
    prefix: 'TypeError: Failed to resolve module specifier "bad/x.mjs": ' +
      'its mapping for "bad/" is blocked by the import map.',
    unmapped: 'TypeError: Failed to resolve module specifier "unmapped". ' +
      'Relative references must start with either "/", "./", or "../".',
  });
  expect('mapped import()', results.dynamic, 'sub');
  expect('import.meta.resolve', results.resolve, ['app://host/lib/main.mjs',
    'app://host/lib/a/b.mjs', 'app://host/maps/x.mjs']);
  expect('import.meta.resolve of a bare name', results.resolveError, 'TypeError');
  expect('refused maps', [results.errors, results.external],
    [['SyntaxError', 'TypeError'], 'error event']);
  expect('supports', results.supports, [true, true, true, false, false, false]);
  expect('currentScript in a module', results.currentScript, null);
  const warned = (text) => messages.some((m) => m.startsWith('warning: ') &&
    m.includes(text));
  expect('warnings', ['Invalid top-level key "extra"',
    'The address of "blocked"', 'The address of the prefix "bad/"',
    'already names "lib"',
    'after module script load'].map(warned), [true, true, true, true, true]);
  window.destroy();
}

app.whenReady().then(async () => {
  serve();
  for (const check of [importMaps]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
