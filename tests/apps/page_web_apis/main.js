// Web APIs a page's scripts expect, in pages on a loopback server: the
// language's newer built-ins in every page and worker world (never in the
// main script's), and the interfaces web code reaches for. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const path = require('path');
const { app, nativeTheme, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// The value of `read()` once it equals `expected` (or the last).
async function until(read, expected) {
  let seen;
  for (let i = 0; i < 100; i++) {
    seen = await read();
    if (seen === expected) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return seen;
}

// The built-ins as a world sees them.
const builtins = `[
  [3, 1, 2].toSorted(), [1, 2, 3].toReversed(), [1, 2, 3].toSpliced(1, 1, 9),
  [1, 2, 3].with(0, 7), Array.from(new Int8Array([3, 1, 2]).toSorted()),
  Array.from(new Uint8Array([1, 2]).toReversed()),
  Array.from(new Uint8Array([1, 2]).with(1, 5)),
  Object.entries(Object.groupBy([1, 2, 3], (n) => (n % 2 ? 'odd' : 'even'))),
  [...Map.groupBy([1, 2, 3], (n) => n > 1)],
  typeof Promise.withResolvers().resolve,
  [...new Set([1, 2]).union(new Set([3]))],
  [...new Set([1, 2]).intersection(new Set([2, 3]))],
  new Set([1]).isSubsetOf(new Set([1, 2])),
  'a\\uD800'.isWellFormed(), 'a\\uD800'.toWellFormed() === 'a\\uFFFD',
  Object.keys(Array.prototype), Object.keys(Object),
  Object.getOwnPropertyDescriptor(Array.prototype, 'toSorted').enumerable,
  '__core-js_shared__' in globalThis,
]`;
const builtinsSeen = [
  [1, 2, 3], [3, 2, 1], [1, 9, 3], [7, 2, 3], [1, 2, 3], [2, 1], [1, 5],
  [['odd', [1, 3]], ['even', [2]]], [[false, [1]], [true, [2, 3]]], 'function',
  [1, 2, 3], [2], true, false, true, [], [], false, false,
];

const pages = {
  '/': '<!doctype html><p>page</p>',
  '/worker.js': `onmessage = async () => postMessage([${builtins},
    (await Array.fromAsync((async function* () { yield 1; yield 2; })()))]);`,
};
const beacons = [];
const server = http.createServer((request, response) => {
  if (request.method === 'POST') {
    // Answered once the whole body is in.
    let text = '';
    request.on('data', (chunk) => { text += chunk; });
    request.on('end', () => {
      beacons.push(`${request.url} ${text}`);
      response.end();
    });
    return;
  }
  const body = pages[new URL(request.url, 'http://x').pathname];
  response.writeHead(body ? 200 : 404, {
    'Content-Type': request.url.endsWith('.js') ? 'text/javascript' : 'text/html',
  });
  response.end(body || 'missing');
});

// Each row: [name, page script (an async function body), its answer].
const rows = [
  ['built-ins in the page', `return ${builtins}`, builtinsSeen],
  ['Array.fromAsync', `return Array.fromAsync((async function* () {
    yield 1; yield 2; })())`, [1, 2]],
  ['built-ins in a worker', `const worker = new Worker('/worker.js');
    worker.postMessage('go');
    return new Promise((resolve) => { worker.onmessage = (e) => resolve(e.data); })`,
  [builtinsSeen, [1, 2]]],
  // A frame's built-ins are its own, made when first read, wherever from;
  // one assigned or deleted before that stays as it was left, and another
  // binding of a constructor's name gets none of them.
  ['built-ins of another frame', `const frame = document.createElement('iframe');
    document.body.append(frame);
    const w = frame.contentWindow;
    w.Array.prototype.with = 5;
    delete w.Set.prototype.union;
    const { Map } = w;
    w.Map = function Map() {};
    const sorted = w.Array.prototype.toSorted.call([2, 1]);
    return [w.Array.prototype.with, Object.keys(w.Array.prototype),
      w.Array.prototype.toSorted === Array.prototype.toSorted,
      sorted instanceof w.Array, Array.from(sorted), [1].with(0, 2),
      'union' in w.Set.prototype, typeof w.Set.prototype.isSubsetOf,
      typeof Map.groupBy, w.Map.name, 'groupBy' in w.Map]`,
  [5, [], false, true, [1, 2], [2], false, 'function', 'function', 'Map',
    false]],
  ['StaticRange', `const text = document.createTextNode('abc');
    const range = new StaticRange({ startContainer: text, startOffset: 1,
      endContainer: text, endOffset: 1 });
    text.data = '';
    const why = (init) => { try { new StaticRange(init); return 'made'; } catch (e) { return e.name; } };
    return [range.startOffset, range.collapsed, String(range),
      why({ startContainer: document.doctype, startOffset: 0, endContainer: text, endOffset: 0 }),
      why({ startContainer: 1, startOffset: 0, endContainer: text, endOffset: 0 })]`,
  [1, true, '[object StaticRange]', 'InvalidNodeTypeError', 'TypeError']],
  ['animation and transition events', `const a = new AnimationEvent('animationend',
      { animationName: 'spin', elapsedTime: 1.5, bubbles: true });
    const t = new TransitionEvent('transitionend', { propertyName: 'opacity' });
    return [a instanceof Event, a.type, a.animationName, a.elapsedTime, a.bubbles,
      t.propertyName, t.elapsedTime, t.pseudoElement]`,
  [true, 'animationend', 'spin', 1.5, true, 'opacity', 0, '']],
  ['ports, idle deadlines, isolation', `const { port1, port2 } = new MessageChannel();
    const deadline = await new Promise((resolve) => requestIdleCallback(resolve));
    return [port1 instanceof MessagePort, port2 instanceof MessagePort, {} instanceof MessagePort,
      deadline instanceof IdleDeadline, typeof deadline.timeRemaining(), deadline.didTimeout,
      crossOriginIsolated, (() => { try { new MessagePort(); } catch (e) { return e.name; } })()]`,
  [true, true, false, true, 'number', false, false, 'TypeError']],
  ['shadow root modes and XML documents', `const open = document.createElement('div').attachShadow({ mode: 'open' });
    const closed = document.createElement('div').attachShadow({ mode: 'closed' });
    const xml = new DOMParser().parseFromString('<a/>', 'application/xml');
    return [open.mode, closed.mode, xml instanceof XMLDocument, document instanceof XMLDocument]`,
  ['open', 'closed', true, false]],
  ['locks', `const order = [];
    const first = navigator.locks.request('res', async (lock) => {
      order.push('first ' + lock.mode);
      await new Promise((resolve) => setTimeout(resolve, 20));
      order.push('first done');
      return 'one';
    });
    const skipped = navigator.locks.request('res', { ifAvailable: true }, (lock) => lock);
    const second = navigator.locks.request('res', (lock) => order.push('second ' + lock.name));
    const controller = new AbortController();
    const aborted = navigator.locks.request('res', { signal: controller.signal }, () => 'ran');
    controller.abort();
    // Shared holders hold together: both callbacks run before either ends.
    let release;
    const gate = new Promise((resolve) => { release = resolve; });
    let entered = 0;
    let bothIn;
    const both = new Promise((resolve) => { bothIn = resolve; });
    const holders = [1, 2].map(() => navigator.locks.request('s', { mode: 'shared' },
      () => { if (++entered === 2) bothIn(); return gate; }));
    await both;
    const shared = (await navigator.locks.query()).held
      .filter((h) => h.name === 's').map((h) => h.mode);
    release();
    await Promise.all(holders);
    const state = await navigator.locks.query();
    return [await first, await skipped, await second, await aborted.catch((e) => e.name), order,
      shared, state.held.length + state.pending.length >= 1, navigator.locks instanceof LockManager]`,
  ['one', null, 3, 'AbortError', ['first exclusive', 'first done', 'second res'], ['shared', 'shared'], true, true]],
  ['data maps list their attributes', `const el = document.createElement('div');
    el.setAttribute('data-foo-bar', '1');
    el.dataset.later = '2';
    el.setAttribute('data-gone', '3');
    el.removeAttribute('data-gone');
    return [Object.keys(el.dataset).sort(), { ...el.dataset }, 'later' in el.dataset,
      el.dataset === el.dataset, delete el.dataset.later, el.getAttribute('data-later')]`,
  [['fooBar', 'later'], { fooBar: '1', later: '2' }, true, true, true, null]],
  ['unreadable selectors throw a SyntaxError DOMException', `const el = document.body;
    const fragment = document.createDocumentFragment();
    const calls = [(s) => document.querySelector(s), (s) => document.querySelectorAll(s),
      (s) => el.querySelector(s), (s) => fragment.querySelectorAll(s),
      (s) => el.matches(s), (s) => el.closest(s)];
    const thrown = (call, selector) => {
      try { call(selector); return 'none'; } catch (e) {
        return [e instanceof DOMException, e.name, e.code].join(' ');
      }
    };
    return [...['!!', 'a[', 'div:nope', ''].map((selector) =>
      [...new Set(calls.map((call) => thrown(call, selector)))]),
      el.matches('body'), el.closest('html') === document.documentElement]`,
  [['true SyntaxError 12'], ['true SyntaxError 12'], ['true SyntaxError 12'],
    ['true SyntaxError 12'], true, true]],
  // Frameworks take the base interfaces' accessors and call them on any
  // node: each must answer as the node's own member does.
  ['base accessors on derived nodes', `const template = document.createElement('template');
    template.innerHTML = '<div>a<b>b</b></div><p>c</p>';
    const get = (name, node) => Object.getOwnPropertyDescriptor(Node.prototype, name).get.call(node);
    const name = (node) => (node ? node.nodeName : null);
    const clone = template.content.cloneNode(true);
    const div = get('firstChild', clone);
    const text = get('firstChild', div);
    const host = document.createElement('section');
    const shadow = host.attachShadow({ mode: 'open' });
    shadow.innerHTML = '<i>in</i> shadow';
    const target = document.createElement('span');
    Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').set.call(target, 'set');
    return [name(div), name(get('lastChild', clone)), name(get('nextSibling', div)),
      name(get('nextSibling', text)), get('nodeValue', text), get('childNodes', div).length,
      name(get('firstChild', document.documentElement)), name(get('parentElement', document.body)),
      get('isConnected', document.body), get('isConnected', div), get('textContent', div),
      get('nodeName', document.firstChild), document.doctype.nodeName,
      get('firstChild', text), target.textContent, shadow.textContent,
      Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML').get.call(template)]`,
  ['DIV', 'P', 'P', 'B', 'a', 2, 'HEAD', 'HTML', true, false, 'ab', 'html', 'html', null, 'set',
    'in shadow', '<div>a<b>b</b></div><p>c</p>']],
  // A script's registration is @property's: its initial value where none
  // is set, inherited only when registered so; bad ones throw as browsers do.
  ['CSS.registerProperty', `const why = (definition) => {
      try { CSS.registerProperty(definition); return 'ok'; } catch (e) {
        return [e.name, e instanceof DOMException].join(' ');
      }
    };
    const answers = [
      { name: '--tone', syntax: '<color>', inherits: false, initialValue: 'rgb(0, 128, 0)' },
      { name: '--tone', syntax: '<color>', inherits: false, initialValue: 'red' },
      { name: '--gap', syntax: '<length>+ | none', inherits: true, initialValue: '1px 2px' },
      { name: '--any', inherits: true },
      { name: '--bad-syntax', syntax: '<nonsense>', inherits: false, initialValue: '1px' },
      { name: '--bad-initial', syntax: '<length>', inherits: false, initialValue: 'red' },
      { name: '--relative', syntax: '<length>', inherits: false, initialValue: '2em' },
      { name: '--no-initial', syntax: '<length>', inherits: false },
      { name: 'no-dashes', syntax: '*', inherits: false },
      { name: '--no-inherits', syntax: '*' }, { syntax: '*', inherits: false },
    ].map(why);
    const outer = document.createElement('div');
    const inner = outer.appendChild(document.createElement('i'));
    document.body.append(outer);
    outer.style.setProperty('--tone', 'blue');
    outer.style.setProperty('--gap', '3px');
    const style = getComputedStyle(inner);
    return [...answers, style.getPropertyValue('--tone'), style.getPropertyValue('--gap'),
      CSS === CSS, typeof CSS.escape, CSS.supports('color', 'red')]`,
  ['ok', 'InvalidModificationError true', 'ok', 'ok', 'SyntaxError true', 'SyntaxError true',
    'SyntaxError true', 'SyntaxError true', 'SyntaxError true', 'TypeError false',
    'TypeError false', 'rgb(0, 128, 0)', '3px', true, 'function', true]],
  // An element's attribute map answers each attribute by name and index.
  ['attributes by name and index', `const el = document.createElement('div');
    el.setAttribute('id', 'box');
    el.setAttribute('data-x', '1');
    const { attributes } = el;
    return [attributes.id === attributes.getNamedItem('id'), attributes.id === attributes[0],
      attributes.id.value, attributes['data-x'].value, attributes[1].name,
      attributes.item(1) === attributes['data-x'], attributes.length, attributes.missing,
      attributes.ID, attributes instanceof NamedNodeMap, el.outerHTML]`,
  [true, true, 'box', '1', 'data-x', true, 2, undefined, undefined, true,
    '<div id="box" data-x="1"></div>']],
  ['custom event details', `return [new CustomEvent('a').detail === null,
    new CustomEvent('a', { detail: 0 }).detail, new CustomEvent('a', {}).detail === null]`,
  [true, 0, true]],
  // Boxes are rectangles of the window's own interfaces.
  ['geometry gives DOMRects', `const el = document.body.appendChild(document.createElement('div'));
    el.style.cssText = 'width: 30px; height: 20px';
    const box = el.getBoundingClientRect();
    const range = document.createRange();
    range.selectNode(el);
    const svg = document.body.appendChild(
      document.createElementNS('http://www.w3.org/2000/svg', 'svg'));
    const made = new DOMRect(1, 2, 3, 4);
    made.x = 5;
    const frozen = new DOMRectReadOnly(0, 0, 7);
    frozen.x = 9;
    return [box instanceof DOMRect, box instanceof DOMRectReadOnly, box.width, box.height,
      el.getClientRects()[0] instanceof DOMRect, range.getBoundingClientRect() instanceof DOMRect,
      svg.getBoundingClientRect() instanceof DOMRect, svg.createSVGRect() instanceof DOMRect,
      made.right, JSON.parse(JSON.stringify(made)).left, made.toJSON().width, frozen.x, frozen.width, frozen instanceof DOMRect,
      Object.prototype.toString.call(box)]`,
  [true, true, 30, 20, true, true, true, true,
    8, 5, 3, 0, 7, false, '[object DOMRect]']],
  ['built-ins in the preload', 'return JSON.parse(document.documentElement.dataset.preload)',
    ['function', 'function', 'function', false]],
  ['text and data globals in the preload',
    'return JSON.parse(document.documentElement.dataset.preloadData)',
    ['function', 5, false, 'http://a/b', 'hi', 'function', 'object', true, false, 'object',
      'function', 'function', false]],
  // A request of the preload's world reports its own ProgressEvent (a
  // request class it set before stays); its beacon goes out through its
  // own fetch.
  ['requests of the preload', `for (let i = 0; i < 100; i++) {
      const seen = document.documentElement.dataset.preloadProgress;
      if (seen) return JSON.parse(seen);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return 'no answer'`, [true, true, 7, 'function', true]],
];

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  try {
    // The main script's world keeps the engine's own.
    expect('main script world', ['__core-js_shared__' in globalThis,
      !('toSorted' in []) || /native code/.test(String([].toSorted))], [false, true]);
    const window = new WebPageWindow({ show: false, webPreferences: {
      preload: path.join(__dirname, 'preload.js') } });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(`http://127.0.0.1:${port}/`, {});
    });
    for (const [name, script, expected] of rows) {
      const got = await window.webContents.mainFrame.runScriptInWindow(
        `(async () => { ${script} })()`).catch((e) => `threw ${e.message}`);
      expect(name, got, expected);
    }
    let beaconArrived = false;
    for (let i = 0; i < 500 && !beaconArrived; i++) {
      beaconArrived = beacons.includes('/beacon hi');
      if (!beaconArrived) await new Promise((resolve) => setTimeout(resolve, 20));
    }
    expect('beacon of the preload', beaconArrived, true);
    // The paint reads a sheet's media as the page's own matchMedia does
    // (a colour scheme rule painted whatever the scheme).
    const painted = [
      ['@media (prefers-color-scheme: dark) { html { background: #102030 } }', 255],
      ['@media (prefers-color-scheme: light) { html { background: #102030 } }', 16],
      ['@media not all and (prefers-color-scheme: dark) { html { background: #102030 } }', 16],
      ['@media (min-width: 5000px) { html { background: #102030 } }', 255],
      ['@media (min-width: 10px) { html { background: #102030 } }', 16],
      ['@import url("data:text/css,html{background:%23102030}") (prefers-color-scheme: dark);', 255],
      ['@layer base { @media (prefers-color-scheme: dark) { html { background: #102030 } } }', 255],
    ];
    for (const [css, red] of painted) {
      pages['/media'] = `<!doctype html><style>${css}</style><p>x`;
      await new Promise((resolve) => {
        window.webContents.once('did-finish-load', resolve);
        window.webContents.loadPage(`http://127.0.0.1:${port}/media`, {});
      });
      const image = await window.webContents.capturePage({ x: 300, y: 200, width: 1, height: 1 });
      const matches = await window.webContents.mainFrame.runScriptInWindow(
        "matchMedia('(prefers-color-scheme: dark)').matches");
      // Pixels in BGRA order: the red channel is the third.
      expect(`painted media ${css}`, [matches, image.toBitmap()[2]], [false, red]);
    }
    // A dark scheme set once the page shows repaints it under its rules.
    nativeTheme.themeSource = 'dark';
    const dark = await until(async () => (await window.webContents.capturePage(
      { x: 300, y: 200, width: 1, height: 1 })).toBitmap()[2] === 255, false);
    nativeTheme.themeSource = 'system';
    expect('painted media under a dark scheme', dark, false);
    window.destroy();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
