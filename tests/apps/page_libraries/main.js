// Stock builds of libraries that lean on the editing and tree-querying
// members, in a real renderer: Alpine's x-for over a template, htmx
// (which evaluates XPath at load) swapping in a fragment it fetched, and
// CodeMirror measuring its text; then application patterns with their
// stock packages, driven by mouse and key input as the browser sends it
// (routers, stores, forms, positioned popups, drag and drop, rich text,
// dates). The builds come from the folder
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

const kLibraries = ['alpine', 'htmx', 'codemirror', 'react-router', 'react-form',
  'vue-router', 'bootstrap', 'sortable', 'quill', 'dates'];
const kVendor = ['alpine', 'htmx', 'codemirror', 'react-app', 'vue',
  'vue-router', 'pinia', 'bootstrap', 'sortable', 'quill', 'dayjs',
  'dayjs-de', 'dayjs-relative'];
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

// Input as the browser sends it: a click at the middle of the element
// `selector` names, a drag between two of them, typed text.
async function clickAt(contents, selector) {
  const r = await contents.mainFrame.runScriptInWindow(`(() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  })()`);
  const [x, y] = r;
  contents.sendInputEvent({ type: 'mouseMove', x, y });
  contents.sendInputEvent({ type: 'mouseDown', x, y, button: 'left', clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x, y, button: 'left', clickCount: 1 });
  await tick(30);
}
async function typeText(contents, text) {
  for (const keyCode of text) contents.sendInputEvent({ type: 'char', keyCode });
  await tick(30);
}
// Whether the browser hears of an in-page navigation to a URL ending in
// `suffix` once `action` ran.
async function navigatedTo(contents, suffix, action) {
  let listener;
  const seen = new Promise((resolve) => {
    listener = (event, url) => { if (url.endsWith(suffix)) resolve(true); };
    contents.on('did-navigate-in-page', listener);
  });
  await action();
  const heard = await Promise.race([seen, tick(2000).then(() => false)]);
  contents.removeListener('did-navigate-in-page', listener);
  return heard;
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

Object.assign(kChecks, {
  // History routing: link clicks push entries, back and forward from the
  // main script pop them, a store shared by the routes.
  async 'react-router'(frame, contents) {
    const view = `[document.getElementById('view')?.textContent,
      location.pathname, document.getElementById('cart')?.textContent, history.length]`;
    expect('react-router start', await until(frame, view, ['home', '/shop/', '0', 1]),
      ['home', '/shop/', '0', 1]);
    const heard = await navigatedTo(contents, '/shop/items/7',
      () => clickAt(contents, '#item7'));
    expect('react-router link', [heard, await until(frame, view,
      ['item 7', '/shop/items/7', '0', 2])], [true, ['item 7', '/shop/items/7', '0', 2]]);
    await clickAt(contents, '#buy');
    expect('react-router navigate', await until(frame, view, ['home', '/shop', '1', 3]),
      ['home', '/shop', '1', 3]);
    contents.navBack();
    expect('react-router back', await until(frame, view, ['item 7', '/shop/items/7', '1', 3]),
      ['item 7', '/shop/items/7', '1', 3]);
    contents.navForward();
    expect('react-router forward', await until(frame, view, ['home', '/shop', '1', 3]),
      ['home', '/shop', '1', 3]);
  },
  // Typing into controlled inputs, constraint validation holding the
  // submission back, FormData, a portal taking the focus.
  async 'react-form'(frame, contents) {
    const state = `[document.getElementById('echo')?.textContent, window.submitted,
      document.getElementById('sent')?.textContent ?? null, document.activeElement.id,
      document.getElementById('email').validity.valueMissing,
      document.getElementById('form').checkValidity()]`;
    await until(frame, `!!document.getElementById('name')`, true);
    await clickAt(contents, '#name');
    await typeText(contents, 'alex');
    await clickAt(contents, '#send');
    // The empty required field holds the submission back and takes the focus.
    expect('react-form invalid', await until(frame, state,
      ['ALEX', [], null, 'email', true, false]), ['ALEX', [], null, 'email', true, false]);
    await typeText(contents, 'al@example.org');
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Enter' });
    contents.sendInputEvent({ type: 'keyUp', keyCode: 'Enter' });
    // (The main script gets objects with their keys sorted.)
    const sent = { email: 'al@example.org', name: 'alex' };
    expect('react-form submitted', await until(frame, state,
      ['ALEX', [sent], 'alex <al@example.org>', 'close', false, true]),
    ['ALEX', [sent], 'alex <al@example.org>', 'close', false, true]);
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Space' });
    contents.sendInputEvent({ type: 'keyUp', keyCode: 'Space' });
    expect('react-form closed', await until(frame, `document.getElementById('dialog')`, null), null);
  },
  // Hash routing with a store counting route changes.
  async 'vue-router'(frame, contents) {
    const view = `[document.getElementById('view')?.textContent, location.hash,
      document.getElementById('visits')?.textContent]`;
    expect('vue-router start', await until(frame, view, ['home', '#/', '1']), ['home', '#/', '1']);
    // The browser hears of the pushed entry before it is asked to go back.
    const heard = await navigatedTo(contents, '#/about', () => clickAt(contents, '#about'));
    expect('vue-router link', [heard, await until(frame, view,
      ['about', '#/about', '2'])], [true, ['about', '#/about', '2']]);
    contents.navBack();
    expect('vue-router back', await until(frame, view, ['home', '#/', '3']), ['home', '#/', '3']);
    await frame.runScriptInWindow(`location.hash = '#/about'`);
    expect('vue-router hash set', await until(frame, view, ['about', '#/about', '4']),
      ['about', '#/about', '4']);
  },
  // A dropdown and a tooltip placed by their positioning engine from the
  // measured boxes, tabs.
  async bootstrap(frame, contents) {
    await clickAt(contents, '#menu');
    expect('bootstrap dropdown', await until(frame, `(() => {
      const menu = document.getElementById('menu-list');
      const height = document.getElementById('menu').getBoundingClientRect().height;
      return [menu.classList.contains('show'), getComputedStyle(menu).display,
        menu.dataset.popperPlacement, menu.style.transform === 'translate(0px, ' + (height + 2) + 'px)',
        menu.getBoundingClientRect().height > 20, [menu.offsetLeft, menu.offsetTop]];
    })()`, [true, 'block', 'bottom-start', true, true, [0, 0]]),
    [true, 'block', 'bottom-start', true, true, [0, 0]]);
    await frame.runScriptInWindow(`document.dispatchEvent(new KeyboardEvent('keydown',
      { key: 'Escape', bubbles: true }))`);
    await clickAt(contents, 'body');
    expect('bootstrap dropdown closes', await until(frame,
      `document.getElementById('menu-list').classList.contains('show')`, false), false);
    await frame.runScriptInWindow(`tooltip.show()`);
    expect('bootstrap tooltip', await until(frame, `(() => {
      const tip = document.querySelector('.tooltip');
      return tip && [tip.textContent, tip.dataset.popperPlacement,
        document.getElementById('tip').getAttribute('aria-describedby') === tip.id];
    })()`, ['Hello', 'top', true]), ['Hello', 'top', true]);
    await clickAt(contents, '#tab-b');
    expect('bootstrap tabs', await until(frame, `[
      document.getElementById('pane-b').classList.contains('active'),
      document.getElementById('pane-a').classList.contains('active'),
      document.getElementById('tab-b').getAttribute('aria-selected')]`, [true, false, 'true']),
    [true, false, 'true']);
  },
  // A list reordered by dragging its first item below the third.
  async sortable(frame, contents) {
    const send = (event) => contents.sendInputEvent(event);
    send({ type: 'mouseMove', x: 50, y: 15 });
    send({ type: 'mouseDown', x: 50, y: 15, button: 'left', clickCount: 1 });
    for (let y = 20; y <= 85; y += 5) {
      send({ type: 'mouseMove', x: 50, y, button: 'left' });
      await tick(20);
    }
    send({ type: 'mouseUp', x: 50, y: 85, button: 'left', clickCount: 1 });
    expect('sortable drag', await until(frame, `[[...document.querySelectorAll('#list li')]
      .map((li) => li.textContent).join(''), window.moves]`, ['bcad', [[0, 2]]]),
    ['bcad', [[0, 2]]]);
  },
  // Typing into the editable area, a toolbar format, the editor's model.
  async quill(frame, contents) {
    await clickAt(contents, '.ql-editor p');
    await frame.runScriptInWindow(`quill.setSelection(quill.getLength() - 1, 0)`);
    await typeText(contents, '!!');
    expect('quill typing', await until(frame, `[quill.getText(), window.changes > 0]`,
      ['hello world!!\n', true]), ['hello world!!\n', true]);
    await frame.runScriptInWindow(`quill.setSelection(0, 5)`);
    await clickAt(contents, '#bold');
    expect('quill format', await until(frame, `[document.querySelector('.ql-editor').innerHTML,
      quill.getContents().ops]`, ['<p><strong>hello</strong> world!!</p>',
      [{ attributes: { bold: true }, insert: 'hello' }, { insert: ' world!!\n' }]]),
    ['<p><strong>hello</strong> world!!</p>',
      [{ attributes: { bold: true }, insert: 'hello' }, { insert: ' world!!\n' }]]);
  },
  // A date library's locales beside the Intl formatters.
  async dates(frame) {
    expect('dates', await frame.runScriptInWindow(`(() => {
      const d = dayjs('2024-03-05T14:07:00');
      const at = new Date(Date.UTC(2024, 2, 5, 14, 7));
      return [d.locale('de').format('dddd, D. MMMM YYYY HH:mm'),
        d.from(dayjs('2024-03-08T14:07:00')),
        new Intl.DateTimeFormat('de-DE', { dateStyle: 'full', timeZone: 'UTC' }).format(at),
        new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', timeZone: 'Asia/Tokyo' }).format(at),
        new Intl.NumberFormat('de-DE', { style: 'currency', currency: 'EUR' }).format(1234.5),
        new Intl.NumberFormat('en-IN').format(12345678),
        new Intl.RelativeTimeFormat('fr', { numeric: 'auto' }).format(-1, 'day'),
        ['z', 'ä', 'a'].sort(new Intl.Collator('de').compare).join(''),
        ['z', 'ä', 'a'].sort(new Intl.Collator('sv').compare).join(''),
        new Intl.PluralRules('ar').select(3),
        new Intl.ListFormat('es').format(['a', 'b', 'c']),
        navigator.language.length > 0, Intl.DateTimeFormat().resolvedOptions().locale.length > 0];
    })()`), ['Dienstag, 5. März 2024 14:07', '3 days ago',
      'Dienstag, 5. März 2024', 'Mar 5', '1.234,50\u00a0€', '1,23,45,678', 'hier',
      'aäz', 'azä', 'few', 'a, b y c', true, true]);
  },
});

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
    contents.loadPage(name === 'react-router' ? 'app://host/shop/'
      : `app://host/${name}.html`, {});
  });
  try {
    await kChecks[name](contents.mainFrame, contents);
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
      const vendor = /^\/vendor\/([a-z-]+)\.(js|css)$/.exec(pathname);
      // Every route of the history-routed app answers with its page.
      const page = pathname.startsWith('/shop/') ? [, 'react-router']
        : /^\/([a-z-]+)\.html$/.exec(pathname);
      try {
        if (vendor && kVendor.includes(vendor[1])) {
          answer({ mimeType: vendor[2] === 'css' ? 'text/css' : 'text/javascript',
            data: fs.readFileSync(path.join(vendorDir, `${vendor[1]}.${vendor[2]}`), 'utf8') });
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
