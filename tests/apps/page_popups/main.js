// Windows a page opens with an opener live in the opener's renderer: their
// initial empty document is there at once, same-origin pages loaded in them
// stay reachable, a blank one navigates when told to, and another origin
// leaves only the proxy. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const finish = () => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 60000).unref();

const pages = {
  '/opener.html': '<!doctype html><title>opener</title><body>opener',
  '/other.html': '<!doctype html><title>other</title><body><p id=p>other</p>' +
    '<script>function twice(x) { return 2 * x; } var loaded = 0;' +
    'var given = typeof fromOpener;' +
    'addEventListener("load", () => { loaded += 1; });</script>',
  '/far.html': '<!doctype html><title>far</title><body>far' +
    '<script>addEventListener("message", (e) => e.source.postMessage(' +
    '"far got " + e.data + " " + typeof secret + " " + ' +
    'localStorage.getItem("k") + " " + sessionStorage.getItem("s"), "*"));' +
    '</script>',
};
pages['/second.html'] = '<!doctype html><title>second</title><body>' +
  '<script>document.title += " ran";</script>';
const server = http.createServer((request, response) => {
  const body = pages[new URL(request.url, 'http://x').pathname];
  response.writeHead(body ? 200 : 404, { 'content-type': 'text/html' });
  response.end(body ?? 'missing');
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  const origin = `http://127.0.0.1:${port}`;
  const far = `http://localhost:${port}`;
  const opener = new WebPageWindow({ show: false });
  const contents = opener.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(`${origin}/opener.html`, {});
  });
  const created = [];
  let deny = false;
  contents.on('will-create-new-window', (event) => {
    if (deny) event.preventDefault();
  });
  // What each new window's contents was asked to navigate to.
  const asked = new Map();
  const onCreated = (event, child) => {
    created.push(child);
    asked.set(child, []);
    child.on('will-navigate', (e, to) => asked.get(child).push(to));
  };
  contents.on('did-create-window', onCreated);
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  // Polls `script` in the opener until it answers true.
  const until = (script) => run(`new Promise((resolve) => {
    let left = 500;
    const check = () => { let ok = false; try { ok = (${script}); }
      catch (e) {} if (ok || !--left) resolve(!!ok); else setTimeout(check, 10); };
    check(); })`);

  // Each row runs in the opener and answers a value; `then` (optional)
  // runs after `wait` holds.
  const rows = [
    ['written document reads back at once', `
      localStorage.setItem('k', 'v'); sessionStorage.setItem('s', '1');
      const w = window.open('');
      const stored = [w.localStorage.getItem('k'),
        w.sessionStorage.getItem('s')];
      w.sessionStorage.setItem('s', '2');
      w.document.write('<h1>Print me</h1>'); w.document.close();
      window.w1 = w;
      [w.document.querySelector('h1').textContent, w.opener === window,
       w.location.href, w.origin, w.document.readyState,
       [w.window, w.self, w.frames, w.top, w.parent,
        w.document.defaultView].every((x) => x === w),
       stored, sessionStorage.getItem('s')]`,
    ['Print me', true, 'about:blank', origin, 'complete', true, ['v', '1'],
      '1']],
    ['about:blank body append, kept by its commit', `
      const w = window.open('about:blank');
      const p = w.document.createElement('p'); p.textContent = 'added';
      w.document.body.append(p);
      window.w2 = w; [w.document.body.textContent, w.name]`,
    ['added', ''], 'w2.document.body.textContent === "added" && ' +
      'w2.document.hasFocus !== undefined',
    'w2.document.body.textContent'],
    ['same-origin page loads and is reachable', `
      window.w3 = window.open('/other.html', 'other'); w3.opener === window`,
    true, 'w3.document.title === "other" && w3.loaded === 1',
    '[w3.twice(21), w3.document.getElementById("p").textContent, ' +
      'w3.location.pathname, w3.name, w3.document.defaultView === w3, ' +
      '[w3.document.body.ownerDocument, ' +
      'w3.document.getElementById("p").ownerDocument.defaultView.document]' +
      '.every((d) => d === w3.document)]'],
    ['another origin leaves only the proxy', `
      window.w4 = window.open('${far}/far.html'); w4.secret = 1; true`, true,
    'w4.document === undefined && !w4.closed', `new Promise((resolve) => {
      addEventListener('message', (e) => resolve([e.data, e.origin,
        e.source === w4, w4.window === w4 && w4.self === w4,
        typeof w4.document, typeof w4.postMessage,
        Object.getOwnPropertyNames(w4).sort().join()]), { once: true });
      w4.postMessage('hi', '*'); })`],
    ['the opener listens for the load of a page it opened', `
      window.heard = [];
      const w = window.open('/other.html', 'carried'); window.w5 = w;
      w.addEventListener('load', () => heard.push(w.document.title));
      w.onload = () => heard.push('onload'); w.fromOpener = 1;
      true`,
    true, 'heard.length === 2', '[heard, w5.loaded, w5.given, w5 === w5.self]'],
    ['a written document of an opaque opener is its own', `
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,<script>const w = window.open("");' +
        'parent.postMessage([w === null, typeof w.document], "*")<' +
        '/script>';
      window.opaque = new Promise((resolve) => addEventListener('message',
        (e) => resolve(e.data), { once: true }));
      document.body.append(frame); true`, true, 'true', 'opaque'],
    ['a written initial document opens a window of its own', `
      const w = window.open(''); window.w7 = w;
      w.document.write('<script>window.q = open("other.html");' +
        'window.got = [q !== null, q.opener === window];<' + '/script>');
      w.document.close(); w.got`, [true, true],
    'w7.q.document.title === "other"', 'w7.q.opener.opener === window'],
    ['noopener answers null', `window.open('/other.html', '', 'noopener')`,
      null],
  ];
  const expected = {
    'about:blank body append, kept by its commit': 'added',
    'same-origin page loads and is reachable': [42, 'other', '/other.html',
      'other', true, true],
    'another origin leaves only the proxy': ['far got hi undefined null null',
      far, true,
      true, 'undefined', 'function',
      'blur,close,closed,focus,frames,length,location,postMessage,self,window'],
    'the opener listens for the load of a page it opened': [
      ['other', 'onload'], 1, 'number', true],
    'a written document of an opaque opener is its own': [false, 'undefined'],
    'a written initial document opens a window of its own': true,
  };
  for (const [name, script, answer, wait, then] of rows) {
    const before = created.length;
    let got;
    try { got = await run(`{ ${script} }`); } catch (e) { got = `threw ${e.message}`; }
    expect(name, got, answer);
    if (wait) {
      if (!(await until(wait))) failures.push(`${name}: never ${wait}`);
      try { got = await run(then); } catch (e) { got = `threw ${e.message}`; }
      expect(`${name} (after)`, got, expected[name]);
    }
    expect(`${name}: did-create-window`, created.length, before + 1);
  }

  // The opener's reads of its popup's objects, and its listeners on them,
  // answer as a browser's: the popup's own nodes, styles and events.
  const reads = [
    ['body.parentNode', 'd.body.parentNode === d.documentElement', true],
    ['children and query', '[d.body.children[0], d.querySelectorAll("p")[0],' +
      ' p.firstChild.parentNode.closest("body").firstChild].every(' +
      '(n) => n === p)', true],
    ['instanceof its HTMLElement', '[p instanceof w.HTMLElement, ' +
      'p instanceof HTMLElement]', [true, false]],
    ['its getComputedStyle and ours', '[w.getComputedStyle(p).display, ' +
      'getComputedStyle(p).display]', ['block', 'block']],
    ['style written', 'p.style.color = "red"; [p.style.color, ' +
      'p.getAttribute("style"), w.getComputedStyle(p).color]',
    ['red', 'color: red;', 'rgb(255, 0, 0)']],
    ['classList', 'p.classList.add("x"); [p.className, ' +
      'p.classList.contains("x"), p.classList.length]', ['x', true, 1]],
    ['dataset', 'p.dataset.k = "v"; [p.getAttribute("data-k"), ' +
      'Object.keys(p.dataset).join()]', ['v', 'k']],
    ['attributes', '[p.attributes[0].ownerElement === p, ' +
      'p.getAttributeNode("id").value]', [true, 'p']],
    ['its event dispatched', 'let got; d.addEventListener("ping", (e) => ' +
      'got = [e.target === p, e.currentTarget === d, e.detail], ' +
      '{ once: true }); p.dispatchEvent(new w.CustomEvent("ping", ' +
      '{ bubbles: true, detail: 1 })); got', [true, true, 1]],
    ['our event dispatched', 'let got; p.addEventListener("pong", ' +
      'function (e) { got = [this === p, e.target === p, e.detail]; }, ' +
      '{ once: true }); p.dispatchEvent(new CustomEvent("pong", ' +
      '{ detail: 2 })); got', [true, true, 2]],
    ['a click', 'let got; p.onclick = (e) => got = [e.target === p, ' +
      'e.currentTarget === p]; p.click(); p.onclick = null; got',
    [true, true]],
    ['a listener object', 'const seen = []; const o = { handleEvent(e) ' +
      '{ seen.push(this === o, e.target === d.body); } }; ' +
      'd.body.addEventListener("tap", o); d.body.dispatchEvent(' +
      'new w.Event("tap")); d.body.removeEventListener("tap", o); ' +
      'd.body.dispatchEvent(new w.Event("tap")); seen', [true, true]],
    // Its interfaces stay its own when we read them first, and its
    // listeners' events are of them.
    ['its interfaces read by us first', 'const own = (name) => w.Function(`return ${name}`)(); ' +
      'const first = w.DOMParser; const heard = w.Function("const e = new CustomEvent(\'k\'); ' +
      'let got; addEventListener(\'k\', (x) => { got = [x instanceof CustomEvent, x === e]; }, ' +
      '{ once: true }); dispatchEvent(e); return got")(); [first === own("DOMParser"), ' +
      'first !== DOMParser, w.CustomEvent === own("CustomEvent"), ...heard]',
    [true, true, true, true, true]],
    // A node of ours put into its document becomes its document's.
    ['our node appended is adopted', 'const q = document.createElement("q"); ' +
      'd.body.appendChild(q); const n = d.body.lastChild; const got = [n.nodeName, ' +
      'n.ownerDocument === d, n.parentNode === d.body, q.ownerDocument === document, ' +
      'q.ownerDocument.title]; q.remove(); got', ['Q', true, true, false, 'other']],
  ];
  for (const [name, read, answer] of reads) {
    let got;
    try {
      got = await run('{ const w = w3, d = w.document, ' +
        `p = d.getElementById("p"); ${read} }`);
    } catch (e) { got = `threw ${e.message}`; }
    expect(`popup read: ${name}`, got, answer);
  }

  // A window opened blank and then sent somewhere, by the opener through
  // each of the location forms or by its own script: relative URLs
  // resolve against the opener's document, another origin moves it.
  const navigated = async (name, opener, script, url) => {
    const before = created.length;
    try { await opener.mainFrame.runScriptInWindow(script); } catch (e) {
      failures.push(`${name}: threw ${e.message}`);
      return;
    }
    const child = created[before];
    if (!child) {
      failures.push(`${name}: no window`);
      return;
    }
    let title = '';
    for (let i = 0; i < 500 && title !== 'second ran'; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 10));
      if (child.getURL() !== url) continue;
      title = await child.mainFrame.runScriptInWindow('document.title')
        .catch(() => '');
    }
    // (The window's own opening load is asked as about:blank first.)
    expect(name, [child.getURL(), title,
      asked.get(child).filter((to) => to !== 'about:blank')],
    [url, 'second ran', [url]]);
  };
  const forms = [
    ['w.location =', (to) => `w.location = '${to}'`],
    ['location.href =', (to) => `w.location.href = '${to}'`],
    ['location.replace', (to) => `w.location.replace('${to}')`],
    ['location.assign', (to) => `w.location.assign('${to}')`],
    ['its own script', (to) => `w.document.write('<script>location = "${to}"' +
      '</' + 'script>')`],
  ];
  const fileOpener = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    fileOpener.webContents.once('did-finish-load', resolve);
    fileOpener.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'opener.html'), {});
  });
  const fileSecond = 'file://' + path.join(__dirname, 'pages', 'second.html');
  fileOpener.webContents.on('did-create-window', onCreated);
  for (const [form, make] of forms) {
    for (const [where, opener, to, url] of [
      ['relative', contents, 'second.html', `${origin}/second.html`],
      ['absolute', contents, `${origin}/second.html`, `${origin}/second.html`],
      ['other origin', contents, `${far}/second.html`, `${far}/second.html`],
      ['file, relative', fileOpener.webContents, 'second.html', fileSecond],
    ]) {
      await navigated(`opened blank, ${form} (${where})`, opener,
        `{ const w = window.open(''); ${make(to)}; true }`, url);
    }
  }

  // A page that did not open the blank window cannot send it anywhere:
  // another origin's window naming it gets a window of its own.
  {
    const before = created.length;
    await run(`window.held = window.open('', 'held');
      window.stranger = window.open('${far}/opener.html'); true`);
    const [held, stranger] = created.slice(before);
    await until('stranger.closed === false');
    for (let i = 0; i < 500 && !stranger.getURL().endsWith('opener.html'); ++i) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const own = new Promise((resolve) =>
      stranger.once('did-create-window', (event, child) => resolve(child)));
    await stranger.mainFrame.runScriptInWindow(
      `open('${origin}/second.html', 'held'); true`);
    const theirs = await own;
    for (let i = 0; i < 500 && !theirs.getURL().endsWith('second.html'); ++i) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    expect('a stranger cannot navigate the blank window', [held.getURL(),
      await run('held.location.href'), theirs.getURL()],
    ['about:blank', 'about:blank', `${origin}/second.html`]);
  }

  // Preferences that need another kind of renderer keep the window in
  // one of its own, reached as another origin's.
  contents.setPreferencesForNewWindows({ nodeIntegration: true,
    contextIsolation: false });
  expect('a Node window stays apart', await run(`{
    const w = window.open('/other.html', 'node');
    window.w6 = w; [w !== null, typeof w.document] }`), [true, 'undefined']);
  const node = created[created.length - 1];
  for (let i = 0; i < 500; ++i) {
    const state = await node.mainFrame.runScriptInWindow('document.URL')
      .catch(() => '');
    if (state.endsWith('/other.html')) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect('its own renderer and preferences', [
    node.getProcessId() !== contents.getProcessId(),
    await node.mainFrame.runScriptInWindow('typeof require')],
  [true, 'function']);

  // The handler denies: no window, null.
  deny = true;
  expect('denied', await run(`window.open('/other.html')`), null);
  deny = false;

  // close() from the opener: `closed` turns true, the window goes.
  expect('close', await run(`w1.close(); w3.close(); w4.close(); w6.close(); true`), true);
  expect('closed', await until('w1.closed && w3.closed && w4.closed && w6.closed'), true);

  server.close();
  finish();
});
