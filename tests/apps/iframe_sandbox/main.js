// An iframe's sandbox attribute, for frames with a source: each flag taken
// away and given back, the opaque origin's storage and reach both ways,
// the flags passed into nested frames and popups, an attribute changed
// after load applying from the next navigation, a policy header's sandbox
// and a nested frame asking for more than its parent has. Prints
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
const finish = () => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 60000).unref();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every kind of the page's own script marks the window when it runs.
const probe = `<!doctype html><title>probe</title>
  <script>window.ran = 1</script>
  <script src="/ext.js"></script>
  <script type="module">window.mod = 1</script>
  <body onload="window.handler = 1">
  <a id="blank" href="/opened.html?link" target="_blank">link</a>
  <a id="js" href="javascript:window.jsurl = 1">js</a>
  <form id="form" action="/submitted" method="post">
    <input name="a" value="1"></form>`;
const pages = {
  '/parent.html': '<!doctype html><title>parent</title><body>',
  '/probe.html': probe,
  '/ext.js': 'window.ext = 1;',
  '/opened.html': '<!doctype html><title>opened</title>',
  '/landed.html': '<!doctype html><title>landed</title>',
  '/nest.html': `<!doctype html><body>
    <iframe src="/probe.html"></iframe>
    <iframe sandbox="allow-scripts allow-same-origin allow-popups"
            src="/probe.html"></iframe>`,
  '/csp.html': probe,
  '/post.html': `<!doctype html><script>
    parent.postMessage({ from: origin }, '*');</script>`,
  '/parsed.html': `<!doctype html><script>
    window.heard = [];
    addEventListener('message', (e) => heard.push([e.data.from, e.origin]));
    </script><body><iframe sandbox="allow-scripts" src="/post.html"></iframe>
    <iframe sandbox="allow-scripts allow-same-origin" src="/post.html">
    </iframe>`,
};
const hits = [];
const serve = (request, response) => {
  const path = request.url.split('?')[0];
  hits.push({ url: request.url, origin: request.headers.origin ?? '' });
  const headers = {
    'content-type': path.endsWith('.js') ? 'text/javascript' : 'text/html',
  };
  if (path === '/csp.html') {
    headers['content-security-policy'] = 'sandbox allow-scripts';
  }
  if (path === '/cors') {
    headers['access-control-allow-origin'] = request.headers.origin ?? '';
  }
  response.writeHead(200, headers);
  response.end(pages[path] || 'answer');
};
const server = http.createServer(serve);
const other = http.createServer(serve);
const listen = (s) => new Promise((resolve) => s.listen(0, '127.0.0.1', resolve));
const hit = (prefix) => hits.some((h) => h.url.startsWith(prefix));

// What a frame's document finds, read by the main script in its world
// (the main script's scripts run there even where the page's may not).
const findings = `
  const refused = (f) => { try { f(); return 'ok'; } catch (e) { return e.name; } };
  document.cookie = 'k=v';
  return {
    origin: window.origin,
    scripts: [window.ran, window.ext, window.mod, window.handler]
      .map((v) => v === 1),
    local: refused(() => localStorage.length),
    session: refused(() => sessionStorage.length),
    idb: refused(() => indexedDB.open('x')),
    cookie: document.cookie,
    parent: (() => { try { return parent.document.title; } catch { return null; } })() ?? null,
  };`;

app.whenReady().then(async () => {
  await listen(server);
  await listen(other);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const foreign = `http://127.0.0.1:${other.address().port}`;
  const open = async () => {
    const window = new WebPageWindow({ show: false });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(`${origin}/parent.html`, {});
    });
    return window;
  };
  const window = await open();
  const contents = window.webContents;
  const consoleLines = [];
  contents.on('page-console-log', (event) => consoleLines.push(event.message));
  const inPage = (body) => contents.mainFrame.runScriptInWindow(
    `(async () => { ${body} })()`);
  const inFrame = (frame, body) => frame.runScriptInWindow(
    `(async () => { ${body} })()`);
  // Connects an iframe (its sandbox, or none for null) and waits for its
  // load; its main-script frame is the last of the page's.
  // A sandbox given as an array is set through the property's token list.
  const add = async (sandbox, src) => {
    const give = Array.isArray(sandbox)
      ? `f.sandbox = ''; f.sandbox.add(...${JSON.stringify(sandbox)});`
      : `f.setAttribute('sandbox', ${JSON.stringify(sandbox)});`;
    await inPage(`
      const f = document.createElement('iframe');
      ${sandbox === null ? '' : give}
      f.src = ${JSON.stringify(src)};
      const loaded = new Promise((r) => f.addEventListener('load', r, { once: true }));
      document.body.append(f);
      await loaded;
      window.last = f;`);
    await sleep(150);
    const frames = contents.mainFrame.frames;
    return frames[frames.length - 1];
  };
  const fromParent = `
    const f = window.last;
    return [f.contentDocument === null,
            (() => { try { return f.contentWindow.document.title; } catch { return null; } })() ?? null];`;

  // The document's origin, its scripts, its storage and reach both ways.
  const A = origin;
  const opaque = { origin: 'null', local: 'SecurityError', session: 'SecurityError',
    idb: 'SecurityError', cookie: '', parent: null };
  const open_ = { origin: A, local: 'ok', session: 'ok', idb: 'ok', parent: 'parent' };
  const rows = [
    ['no sandbox', null, `${A}/probe.html`,
     { ...open_, scripts: [true, true, true, true], cookie: 'k=v' }, [false, 'probe']],
    ['sandbox, nothing allowed', '', `${A}/probe.html`,
     { ...opaque, scripts: [false, false, false, false] }, [true, null]],
    ['allow-scripts', 'allow-scripts', `${A}/probe.html`,
     { ...opaque, scripts: [true, true, true, true] }, [true, null]],
    ['allow-same-origin', 'allow-same-origin', `${A}/probe.html`,
     { ...open_, scripts: [false, false, false, false], cookie: 'k=v' }, [false, 'probe']],
    ['allow-same-origin allow-scripts', 'allow-same-origin allow-scripts',
     `${A}/probe.html`,
     { ...open_, scripts: [true, true, true, true], cookie: 'k=v' }, [false, 'probe']],
    ['allow-scripts through the property', ['allow-scripts'], `${A}/probe.html`,
     { ...opaque, scripts: [true, true, true, true] }, [true, null]],
    ['another origin, nothing allowed', '', `${foreign}/probe.html`,
     { ...opaque, scripts: [false, false, false, false] }, [true, null]],
    ['a policy header\'s sandbox', null, `${A}/csp.html`,
     { ...opaque, scripts: [true, true, true, true] }, [true, null]],
  ];
  for (const [name, sandbox, src, expected, parentSees] of rows) {
    try {
      const frame = await add(sandbox, src);
      const found = await inFrame(frame, findings);
      const seen = Object.fromEntries(Object.keys(expected).map((k) => [k, found[k]]));
      expect(`${name}: the frame finds`, seen, expected);
      expect(`${name}: the parent finds`, await inPage(fromParent), parentSees);
      expect(`${name}: the main script's origin`, frame.origin, expected.origin);
    } catch (error) {
      failures.push(`${name}: threw ${error.message}`);
    }
  }

  // Parsed iframes are sandboxed from their first document, and a
  // sandboxed frame's messages still reach its parent.
  {
    const parsed = await open();
    await new Promise((resolve) => {
      parsed.webContents.once('did-finish-load', resolve);
      parsed.webContents.loadPage(`${origin}/parsed.html`, {});
    });
    await sleep(300);
    const [first, second] = parsed.webContents.mainFrame.frames;
    expect('parsed sandboxed frames: their origins',
      [first && first.origin, second && second.origin], ['null', A]);
    const heard = await parsed.webContents.mainFrame.runScriptInWindow(
      'window.heard.sort()');
    expect('parsed sandboxed frames: their messages', heard,
      [[A, A], ['null', 'null']]);
    parsed.destroy();
  }

  // A javascript: URL of the frame's own link runs only with allow-scripts.
  for (const [sandbox, ran] of [['', false], ['allow-scripts', true]]) {
    const frame = await add(sandbox, `${A}/probe.html`);
    await inFrame(frame, `document.getElementById('js').click();`);
    await sleep(100);
    expect(`javascript: URL with sandbox="${sandbox}"`,
      await inFrame(frame, 'return window.jsurl === 1;'), ran);
  }

  // A download link of a frame without allow-downloads starts nothing.
  {
    hits.length = 0;
    consoleLines.length = 0;
    const frame = await add('allow-scripts', `${A}/probe.html`);
    await inFrame(frame, `
      const a = document.createElement('a');
      a.href = '/file.bin';
      a.download = 'file.bin';
      document.body.append(a);
      a.click();`);
    await sleep(300);
    expect('a download without allow-downloads', [hit('/file.bin'),
      consoleLines.some((l) => l.startsWith('Download is disallowed.'))],
      [false, true]);
  }

  // The opaque origin's requests say "null" and need CORS for it; its
  // own origin's worker scripts are another origin's.
  {
    const frame = await add('allow-scripts', `${A}/probe.html`);
    const answers = await inFrame(frame, `
      const text = (p) => p.then((r) => r.text(), (e) => e.name);
      const xhr = await new Promise((resolve) => {
        const x = new XMLHttpRequest();
        x.open('GET', '${foreign}/cors?xhr');
        x.onload = () => resolve(x.responseText);
        x.onerror = () => resolve('error');
        x.send();
      });
      let worker;
      try { new Worker('/ext.js'); worker = 'made'; } catch (e) { worker = e.name; }
      return [await text(fetch('${foreign}/cors?fetch')),
              await text(fetch('${A}/plain')), xhr, worker];`);
    const originOf = (url) => (hits.find((h) => h.url === url) || {}).origin;
    expect('requests of an opaque origin', [answers, originOf('/cors?fetch'),
      originOf('/cors?xhr'), originOf('/plain')],
      [['answer', 'TypeError', 'answer', 'SecurityError'], 'null', 'null', 'null']);
  }

  // Each flag taken away, then given back (scripts allowed in both).
  const flagRows = [
    ['forms', `document.getElementById('form').submit(); return true;`,
     async (allowed, tag) => [hit(`/submitted`), consoleLines.some(
       (l) => l.startsWith("Blocked form submission to '"))]],
    ['popups', `return [window.open('/opened.html?open') === null,
                       (document.getElementById('blank').click(), true)];`,
     async () => [hit('/opened.html?open'), hit('/opened.html?link')]],
    ['modals', `return [alert('a') === undefined, confirm('c'), prompt('p')];`,
     async () => [consoleLines.some((l) => l === "Ignored call to 'alert()'. " +
       "The document is sandboxed, and the 'allow-modals' keyword is not set."),
       consoleLines.some((l) => l.startsWith("Ignored call to 'confirm()'"))]],
    ['orientation-lock', `return await screen.orientation.lock('portrait')
                            .then(() => 'locked', (e) => e.name);`,
     async () => null],
    ['top-navigation', `try { top.location = '${A}/landed.html?top'; return 'sent'; }
                        catch (e) { return e.name; }`,
     null],
  ];
  const flagExpected = {
    forms: [[true, [false, true]], [true, [true, false]]],
    popups: [[[true, true], [false, false]], [[false, true], [true, true]]],
    modals: [[[true, false, null], [true, true]], [[true, false, null], [false, false]]],
    // A desktop screen does not turn: allowed, the lock is still refused.
    'orientation-lock': [['SecurityError', null], ['NotSupportedError', null]],
    'top-navigation': [['SecurityError', null], ['sent', null]],
  };
  for (const [flag, action, observe] of flagRows) {
    for (const allowed of [false, true]) {
      hits.length = 0;
      consoleLines.length = 0;
      // Top navigation leaves the page: a window of its own.
      const own = flag === 'top-navigation' ? await open() : null;
      const target = own ? own.webContents : contents;
      let frame;
      if (own) {
        await target.mainFrame.runScriptInWindow(`(async () => {
          const f = document.createElement('iframe');
          f.setAttribute('sandbox', 'allow-scripts${allowed ? ` allow-${flag}` : ''}');
          f.src = '${A}/probe.html';
          const loaded = new Promise((r) => f.addEventListener('load', r, { once: true }));
          document.body.append(f);
          await loaded; })()`);
        await sleep(150);
        frame = target.mainFrame.frames[0];
      } else {
        frame = await add(`allow-scripts${allowed ? ` allow-${flag}` : ''}`,
          `${A}/probe.html`);
      }
      let result;
      try {
        result = await inFrame(frame, action);
      } catch (error) {
        result = `threw ${error.message}`;
      }
      await sleep(400);
      let observed = null;
      if (own) {
        observed = null;
        const landed = own.webContents.getURL().endsWith('/landed.html?top');
        result = [result, landed];
        own.destroy();
        expect(`${flag} ${allowed ? 'allowed' : 'refused'}`, result,
          allowed ? ['sent', true] : ['SecurityError', false]);
        continue;
      }
      observed = await observe(allowed);
      expect(`${flag} ${allowed ? 'allowed' : 'refused'}`, [result, observed],
        flagExpected[flag][allowed ? 1 : 0]);
    }
  }
  // A popup keeps the sandbox of the frame that opened it, unless it may
  // escape it.
  const popups = [];
  contents.on('did-create-window', (event, made) => popups.push(made));
  for (const [tag, sandbox, popupOrigin] of [
    ['kept', 'allow-scripts allow-popups', 'null'],
    ['escaped', 'allow-scripts allow-popups allow-popups-to-escape-sandbox', A]]) {
    const frame = await add(sandbox, `${A}/probe.html`);
    await inFrame(frame, `window.open('/probe.html?${tag}'); return true;`);
    let found = {};
    for (let i = 0; i < 300 && found.scripts?.[3] !== true; ++i) {
      await sleep(20);
      const made = popups.find((c) => c.getURL().endsWith(`?${tag}`));
      if (made) {
        found = await made.mainFrame.runScriptInWindow(
          `(async () => { ${findings} })()`).catch(() => ({}));
      }
    }
    expect(`a popup of sandbox="${sandbox}"`, [found.origin, found.scripts],
      [popupOrigin, [true, true, true, true]]);
  }

  // Nested frames keep their parent's flags: one without a sandbox of its
  // own, and one whose parent asks for more than it has.
  {
    const outer = await add('allow-scripts', `${A}/nest.html`);
    await sleep(300);
    const inner = outer.frames;
    const plain = inner[0] ? await inFrame(inner[0], findings) : {};
    const asking = inner[1] ? await inFrame(inner[1], `
      const found = (async () => { ${findings} })();
      return [await found, window.open('/opened.html?nested') === null];`) : [];
    expect('a nested frame keeps its parent\'s sandbox',
      [inner.length, plain.origin, plain.scripts, plain.local],
      [2, 'null', [true, true, true, true], 'SecurityError']);
    expect('a nested frame gets no more than its parent has',
      [asking[0] && asking[0].origin, asking[1], inner[1] && inner[1].origin],
      ['null', true, 'null']);
  }

  // A sandbox changed after load applies from the frame's next navigation.
  {
    const frame = await add('allow-scripts allow-same-origin', `${A}/probe.html`);
    const originNow = () => inFrame(contents.mainFrame.frames.at(-1),
      'return window.origin;');
    const steps = [await originNow()];
    await inPage(`window.last.setAttribute('sandbox', 'allow-scripts');`);
    await sleep(100);
    steps.push(await originNow());
    const navigate = (src) => inPage(`
      const loaded = new Promise((r) => window.last.addEventListener('load', r, { once: true }));
      window.last.src = '${src}';
      await loaded;`);
    await navigate(`${A}/probe.html?second`);
    await sleep(150);
    steps.push(await originNow());
    await inPage(`window.last.removeAttribute('sandbox');`);
    await navigate(`${A}/probe.html?third`);
    await sleep(150);
    steps.push(await originNow());
    expect('a sandbox changed after load', [frame.origin !== undefined, steps],
      [true, [A, A, 'null', A]]);
  }

  window.destroy();
  server.close();
  other.close();
  finish();
});
