// Stock builds of libraries that lean on the editing and tree-querying
// members, in a real renderer: Alpine's x-for over a template, htmx
// (which evaluates XPath at load) swapping in a fragment it fetched, and
// CodeMirror measuring its text. The builds come from the folder
// VIREO_PAGE_FRAMEWORKS_DIR names (made from the pinned packages at build
// time). Prints "FAILED <name>: <why>" for each check that does not hold,
// then exits 1.
const fs = require('fs');
const path = require('path');
const { app, protocol, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true,
    supportFetchAPI: true, corsEnabled: true } },
]);

const kLibraries = ['alpine', 'htmx', 'codemirror'];
const vendorDir = process.env.VIREO_PAGE_FRAMEWORKS_DIR || '';
const failures = [];
const tick = (ms = 10) => new Promise((resolve) => setTimeout(resolve, ms));
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// The page's value of `script` once it equals `expected` (or the last).
async function until(frame, script, expected) {
  let seen;
  for (let i = 0; i < 200; i++) {
    seen = await frame.runScriptInWindow(script);
    if (JSON.stringify(seen) === JSON.stringify(expected)) break;
    await tick();
  }
  return seen;
}

const kChecks = {
  async alpine(frame) {
    const items = `[...document.querySelectorAll('#app li')].map((li) => li.textContent)`;
    expect('alpine list', await until(frame, items, ['a', 'b', 'c']), ['a', 'b', 'c']);
    expect('alpine template', await frame.runScriptInWindow(
      `document.querySelector('template').children.length`), 0);
    await frame.runScriptInWindow(`document.getElementById('add').click()`);
    expect('alpine after a click', await until(frame,
      `[${items}, document.getElementById('count').textContent]`,
      [['a', 'b', 'c', 'd'], '1']), [['a', 'b', 'c', 'd'], '1']);
  },
  async htmx(frame) {
    expect('htmx loaded', await frame.runScriptInWindow(
      `typeof htmx === 'object' && typeof htmx.version === 'string'`), true);
    await frame.runScriptInWindow(`document.getElementById('load').click()`);
    expect('htmx swapped', await until(frame,
      `[document.querySelector('#out b') && document.querySelector('#out b').textContent, window.swapped || 0]`,
      ['fetched', 1]), ['fetched', 1]);
  },
  async codemirror(frame) {
    expect('codemirror measures', await until(frame, `(() => {
      const at = view.coordsAtPos(6);
      const back = at && view.posAtCoords({ x: at.left + 1, y: (at.top + at.bottom) / 2 });
      const second = view.coordsAtPos(13);
      return [!!at && at.left > 0 && at.bottom > at.top, back,
        !!second && second.top > at.top,
        view.contentDOM.querySelectorAll('.cm-line').length];
    })()`, [true, 6, true, 2]), [true, 6, true, 2]);
    await frame.runScriptInWindow(
      `view.dispatch({ changes: { from: 0, to: 5, insert: 'howdy' } })`);
    expect('codemirror edits', await until(frame,
      `view.contentDOM.querySelector('.cm-line').textContent`, 'howdy world'),
    'howdy world');
  },
};

async function check(name) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  const contents = window.webContents;
  const errors = [];
  contents.on('page-console-log', (event) => {
    if (event.level === 'error') {
      errors.push(`${event.message} (${event.sourceId}:${event.lineNumber})`);
    }
  });
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`app://host/${name}.html`, {});
  });
  try {
    await kChecks[name](contents.mainFrame);
  } catch (error) {
    failures.push(`${name} threw: ${error.message}`);
  }
  for (const error of errors) failures.push(`${name} console: ${error}`);
  window.destroy();
}

app.whenReady().then(async () => {
  session.fromPartition('').protocol.registerStringProtocol('app',
    (request, answer) => {
      const { pathname } = new URL(request.url);
      const vendor = /^\/vendor\/([a-z]+)\.js$/.exec(pathname);
      const page = /^\/([a-z]+)\.html$/.exec(pathname);
      try {
        if (vendor && kLibraries.includes(vendor[1])) {
          answer({ mimeType: 'text/javascript', data: fs.readFileSync(
            path.join(vendorDir, `${vendor[1]}.js`), 'utf8') });
        } else if (pathname === '/fragment.html') {
          answer({ mimeType: 'text/html', data: '<b>fetched</b>' });
        } else if (page && kLibraries.includes(page[1])) {
          answer({ mimeType: 'text/html', data: fs.readFileSync(
            path.join(__dirname, 'pages', `${page[1]}.html`), 'utf8') });
        } else {
          answer({ statusCode: 404, data: '' });
        }
      } catch (e) {
        failures.push(`serving ${pathname}: ${e.message}`);
        answer({ statusCode: 404, data: '' });
      }
    });
  if (!vendorDir) failures.push('VIREO_PAGE_FRAMEWORKS_DIR is not set');
  for (const name of kLibraries) await check(name);
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
