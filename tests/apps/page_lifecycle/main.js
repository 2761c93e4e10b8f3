// A page's life through the real executable: its visibility follows its
// window (shown, hidden, minimized), the main script's own loads ask its
// beforeunload, and a page whose window closes hears pagehide and unload,
// while one that never ends its unload does not keep its renderer. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const run = (window, code) =>
  window.webContents.mainFrame.runScriptInWindow(code);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(name, test) {
  for (let i = 0; i < 500; i++) {
    if (await test()) return true;
    await pause(10);
  }
  failures.push(`${name}: timed out`);
  return false;
}

function load(window, url) {
  return new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
}

// The window's shown, hidden and minimized states reach the document.
async function visibility() {
  const window = new WebPageWindow({ show: false });
  await load(window, pageUrl('visibility.html'));
  const state = () => run(window,
    '[document.visibilityState, document.hidden, window.seen.slice()]');
  // A window made hidden lets its page render: the page starts visible.
  expect('visibility at first', (await state()).slice(0, 2), ['visible', false]);
  const steps = [
    ['shown', () => window.showInactive(), 'visible'],
    ['hidden', () => window.hide(), 'hidden'],
    ['shown again', () => window.showInactive(), 'visible'],
    ['minimized', () => window.minimize(), 'hidden'],
    ['restored', () => window.restore(), 'visible'],
  ];
  for (const [name, act, expected] of steps) {
    act();
    if (!await until(`visibility ${name}`,
      async () => (await state())[0] === expected)) {
      continue;
    }
    const [now, hidden, seen] = await state();
    expect(`visibility ${name}`, [now, hidden, seen[seen.length - 1] ?? null],
      [expected, expected === 'hidden',
        seen.length ? `${expected} ${expected === 'hidden'}` : null]);
  }
  // Each change is one event, which bubbles to the window.
  const [seen, bubbled] = await run(window, '[window.seen, window.bubbled]');
  expect('visibility events', [seen, bubbled], [['hidden true',
    'visible false', 'hidden true', 'visible false'], 4]);
  window.destroy();
}

// The main script's loadPage asks the page's beforeunload as the page's own
// navigations do: a refusal keeps the page, and the answer takes the
// before-unload road.
async function loadAsksBeforeUnload() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const results = [];
  let holdBack = false;
  contents.on('before-unload-result', (event, proceed) => {
    results.push(proceed);
    if (holdBack) event.preventDefault();
  });
  const cases = [
    // name, page refuses, main script holds back, expected page after
    ['refused', true, false, 'refuse'],
    ['held back', false, true, 'refuse'],
    ['agreed', false, false, 'plain'],
  ];
  for (const [name, refuse, hold, stays] of cases) {
    await load(window, pageUrl('refuse.html'));
    await run(window, `window.refuse = ${refuse}`);
    results.length = 0;
    holdBack = hold;
    if (stays === 'plain') {
      await load(window, pageUrl('plain.html'));
    } else {
      contents.loadPage(pageUrl('plain.html'), {});
      await until(`load ${name} asked`, () => results.length > 0);
      await pause(200);
    }
    const title = contents.getTitle();
    const asked = stays === 'plain' ? 1 : await run(window, 'window.asked');
    expect(`load ${name}`, [title, asked, results], [stays, 1, [!refuse]]);
    // The page that stayed lets the next load go.
    holdBack = false;
    if (stays !== 'plain') await run(window, 'window.refuse = false');
  }
  // A page without listeners is not asked.
  holdBack = false;
  results.length = 0;
  await load(window, pageUrl('visibility.html'));
  expect('load without listeners', results, []);
  window.destroy();
}

// Frames by their names: window.name, window.open, links and forms with a
// target, the reserved targets, and a location set through a proxy.
async function namedTargets() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(window, pageUrl('names.html'));
  const left = "document.querySelector('iframe[name=left]').contentWindow";
  const right = "document.getElementById('right').contentWindow";
  // The page's load does not wait for its frames.
  await until('frames loaded', () => run(window, `${left}.document &&
    ${left}.document.readyState === 'complete' && ${right}.document &&
    ${right}.document.readyState === 'complete'`));
  const searchOf = (frame) => run(window, `${frame}.location.search`);
  const settle = (name, frame, search) =>
    until(name, async () => (await searchOf(frame)) === search);
  expect('names', await run(window,
    `[window.name, ${left}.name, ${right}.name]`), ['', 'left', '']);
  expect('frames by index', await run(window, `[frames[0] === ${left},
    window[1] === ${right}, frames.length, frames[3], 3 in frames,
    frames[0].name, typeof frames[2].postMessage, frames[2].document]`),
  [true, true, 3, undefined, false, 'left', 'function', undefined]);

  await run(window, "document.getElementById('to-left').click()");
  await settle('link to a named frame', left, '?link');
  await run(window, "document.getElementById('form').requestSubmit()");
  await settle('form to a named frame', left, '?q=form');
  expect('open a named frame', await run(window,
    `window.open('plain.html?open', 'left') === ${left}`), true);
  await settle('open a named frame', left, '?open');
  // A name a script gives is found too, and kept by the frame.
  await run(window, `${right}.name = 'later'`);
  expect('open a frame named later', await run(window,
    `window.open('plain.html?later', 'later') === ${right}`), true);
  await settle('open a frame named later', right, '?later');
  expect('name kept across documents', await run(window, `${right}.name`),
    'later');
  expect('own window by _self', await run(window,
    "window.open('#self', '_self') === window && location.hash"), '#self');

  // A child's link to _parent navigates the page.
  await run(window, `${left}.document.body.innerHTML =
    '<a id=up target=_parent href="plain.html?from-child">up</a>';
    ${left}.document.getElementById('up').click()`);
  await until('link to _parent', () => contents.getURL().endsWith('?from-child'));
  window.destroy();
  await opaqueFrames();
  await remoteTargets();
  await remoteBeforeUnload();
}

// Windows of another renderer are navigated through the browser, which
// lets a frame navigate its own origin's windows, its ancestors and the
// frames inside it.
async function remoteTargets() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(window, pageUrl('names.html'));
  const frames = () => contents.mainFrame.frames;
  await until('frames loaded', () => frames().length === 3 &&
    frames()[2].url.startsWith('data:') && frames()[0].url.endsWith('.html'));
  const data = (title) =>
    'data:text/html,' + encodeURIComponent(`<title>${title}</title>`);
  // The page sets the location of its frame in another renderer.
  await run(window, `frames[2].location = ${JSON.stringify(data('moved'))}`);
  await until('proxy location to another renderer',
    () => frames()[2].url === data('moved'));
  const opaque = frames()[2];
  // That frame reaches its top by location and by _top; will-navigate hears it
  // and may stop it.
  const heard = [];
  let prevent = true;
  contents.on('will-navigate', (event, url) => {
    heard.push(url);
    if (prevent) event.preventDefault();
  });
  await opaque.runScriptInWindow(
    `top.location = ${JSON.stringify(data('held'))}; 1`);
  await until('held back navigation heard', () => heard.length === 1);
  await pause(200);
  expect('top held back', [heard, contents.getURL().endsWith('names.html')],
    [[data('held')], true]);
  prevent = false;
  // Late: the frame goes with the page it navigates.
  await opaque.runScriptInWindow(`setTimeout(() =>
    window.open(${JSON.stringify(data('away'))}, '_top'), 50); 1`);
  await until('_top from another renderer',
    () => contents.getURL() === data('away'));
  window.destroy();
}

// A window of another renderer that a script navigates is asked its
// beforeunload first, as a page that navigates itself is, and the
// application may hold it back; a form posted there goes with its body.
async function remoteBeforeUnload() {
  const received = [];
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      received.push(`${request.method} ${request.url} ${body}`);
      response.setHeader('content-type', 'text/html');
      response.end('<title>sent</title>');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(window, pageUrl('names.html'));
  const frames = () => contents.mainFrame.frames;
  await until('opaque frame loaded', () => frames().length === 3 &&
    frames()[2].url.startsWith('data:'));
  const opaque = frames()[2];
  const answers = [];
  let holdBack = false;
  contents.on('before-unload-result', (event, proceed) => {
    answers.push(proceed);
    if (holdBack) event.preventDefault();
  });
  const top = contents.mainFrame;
  const cases = [
    // [name, the window asked, its handler, the application holds back,
    //  answer, who navigates it and how]
    ['top refuses by preventDefault', top, 'event.preventDefault()', false,
      false, opaque, 'top.location'],
    ['top refuses by a returned value', top, "return 'stay'", false, false,
      opaque, 'top.location'],
    ['top held back by the application', top, '', true, true, opaque,
      'top.location'],
    ['frame refuses', opaque, 'event.preventDefault()', false, false, top,
      'frames[2].location'],
  ];
  for (const [name, asked, handler, hold, answer, by, place] of cases) {
    holdBack = hold;
    answers.length = 0;
    const before = [top.url, opaque.url];
    await asked.runScriptInWindow(`window.asked = 0;
      window.onbeforeunload = (event) => { window.asked++; ${handler} }; 1`);
    // A second call of that window comes back after its word to the
    // browser that it has a listener.
    await asked.runScriptInWindow('1');
    await by.runScriptInWindow(
      `${place} = ${JSON.stringify(`${base}/${name}`)}; 1`);
    await until(`remote ${name} asked`, () => answers.length > 0);
    await pause(200);
    expect(`remote ${name}`, [answers,
      await asked.runScriptInWindow('window.asked'), top.url, opaque.url],
    [[answer], 1, ...before]);
  }
  await opaque.runScriptInWindow('window.onbeforeunload = null; 1');
  holdBack = false;
  answers.length = 0;
  await opaque.runScriptInWindow(`document.body.innerHTML =
    '<form method=post target=_top action="${base}/sent">' +
    '<input name=a value=1><input name=b value="x y"></form>';
    document.querySelector('form').submit(); 1`);
  await until('form posted to another renderer',
    () => contents.getURL() === `${base}/sent`);
  expect('posted body and the agreeing top', [received, answers],
    [['POST /sent a=1&b=x+y'], [true]]);
  window.destroy();
  server.close();
}

// Opaque frames share their renderer: a parent sets its child's location
// through the child's proxy; a sibling may not navigate another.
async function opaqueFrames() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  const data = (html) => 'data:text/html,' + encodeURIComponent(html);
  await load(window, data(`<title>top</title>
    <iframe name="a" src="${data('<title>a</title>')}"></iframe>
    <iframe name="b" src="${data('<title>b</title>')}"></iframe>`));
  const urls = () => contents.mainFrame.frames.map((frame) => frame.url);
  await until('opaque frames loaded', () => urls().length === 2 &&
    urls().every((url) => url.startsWith('data:')));
  const moved = data('<title>moved</title>');
  await run(window, `frames[0].location = ${JSON.stringify(moved)}`);
  await until('proxy location', () => urls()[0] === moved);
  const [, b] = contents.mainFrame.frames;
  expect('sibling may not navigate', await b.runScriptInWindow(
    `window.open(${JSON.stringify(data('stolen'))}, 'a')`), null);
  await pause(200);
  expect('sibling left alone', urls()[0], moved);
  window.destroy();
}

// A window opened with a name has it as its window.name, and a later open
// of that name from its opener loads there instead of opening another.
async function namedWindows() {
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  await load(window, pageUrl('plain.html'));
  const created = [];
  contents.on('did-create-window', (event, child) => created.push(child));
  await run(window, "window.side = window.open('plain.html?first', 'side')");
  await until('named window opened', () => created.length === 1 &&
    created[0].getURL().endsWith('?first') && !created[0].isLoading());
  expect('opened window name', await created[0].mainFrame.runScriptInWindow(
    'window.name'), 'side');
  expect('open the name again', await run(window,
    "window.open('plain.html?again', 'side') !== null"), true);
  await until('named window reused', () =>
    created[0].getURL().endsWith('?again'));
  expect('no second window', created.length, 1);
  created[0].close();
  window.destroy();
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code !== 'ESRCH';
  }
}

// A closed window's page runs its unload steps; one that loops in them is
// ended with its renderer, and its window closes at once.
async function unloadOnClose() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-lifecycle-'));
  const ways = [
    ['window close', (window) => window.close()],
    ['contents close', (window) => window.webContents.close()],
    ['window destroy', (window) => window.destroy()],
  ];
  for (const [name, close] of ways) {
    const file = path.join(folder, name.replace(' ', '-'));
    const window = new WebPageWindow({ show: false,
      webPreferences: { nodeIntegration: true, contextIsolation: false } });
    await load(window, pageUrl('unload.html') + '?' + encodeURIComponent(file));
    close(window);
    await until(`${name} closed`, () => window.isDestroyed());
    const read = () => fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
    await until(`${name} unload`, () => read().includes('unload'));
    expect(`${name} unload`, read().split('\n').filter(
      (line) => line === 'pagehide' || line === 'unload'), ['pagehide', 'unload']);
  }
  fs.rmSync(folder, { recursive: true, force: true });

  const window = new WebPageWindow({ show: false });
  await load(window, pageUrl('stuck.html'));
  const pid = window.webContents.getOSProcessId();
  expect('stuck renderer running', pid > 0 && processAlive(pid), true);
  const closed = new Promise((resolve) => window.once('closed', resolve));
  window.close();
  await closed;
  await until('stuck renderer ended', () => !processAlive(pid));
}

app.whenReady().then(async () => {
  try {
    await visibility();
    await loadAsksBeforeUnload();
    await namedTargets();
    await namedWindows();
    await unloadOnClose();
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  console.log(failures.length ? 'some checks failed' : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
});
