// The accessibility page, served to the application's window and out of
// every web page's reach: each check prints "FAILED <name>: <why>" when it
// does not hold; the app then exits 1.
const assert = require('assert');
const http = require('http');
const { app, WebPageWindow, webContents } = require('vireo');
app.on('window-all-closed', () => {});

const PAGE = 'vireoui://accessibility/';
const run = (window, code) => window.webContents.mainFrame.runScriptInWindow(code);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(window, code) {
  for (let i = 0; i < 500; i++) {
    const value = await run(window, code);
    if (value) return value;
    await sleep(10);
  }
  throw new Error(`never true: ${code}`);
}
function load(window, url) {
  return new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.once('did-fail-load', resolve);
    window.webContents.loadPage(url, {});
  });
}
// The page's data document, fetched again now.
const data = (window) => run(window,
    `fetch('current-data.json').then((r) => r.json())`);
// The page's answer to a window-tree request.
async function tree(window, ...args) {
  const before = await run(window, 'accessibility.state.answers.length');
  await run(window, `accessibility.requestWindowTree(${
      args.map((a) => JSON.stringify(a)).join(',')})`);
  await until(window, `accessibility.state.answers.length > ${before}`);
  return run(window, `accessibility.state.answers[${before}]`);
}

// A page with a form, a button, an image, hidden parts and ARIA roles.
const FORM = `<!doctype html><html><head><title>Form</title>
<link rel="icon" href="/icon.png?a&amp;b"></head><body>
<form aria-label="Sign in">
  <label for="user">User</label><input id="user" value="x">
  <label><input type="checkbox" id="keep" checked> Keep me</label>
  <button id="go" disabled>Go</button>
</form>
<img src="/none.png" alt="A bird">
<div hidden><button>Secret</button></div>
<div aria-hidden="true">Gone</div>
<div style="display: none">None</div>
<div role="navigation" aria-labelledby="nav"><span id="nav">Main links</span></div>
<div role="button" tabindex="0" aria-expanded="false">Menu</div>
</body></html>`;

let page;
let form;
let other;
let web;
let base;
const checks = {
  async 'the page lists the windows and pages of its context'() {
    const document = await data(page);
    const ids = document.windows.map((w) => w.id);
    assert.ok(ids.includes(page.id) && ids.includes(other.id), ids);
    const titled = document.windows.find((w) => w.id === other.id);
    assert.strictEqual(titled.title, 'A &amp; &lt;b&gt; &quot;c&quot;');
    assert.strictEqual(titled.type, 'window');
    // Shown as markup, the title reads as it was set.
    assert.ok((await run(page, `[...document.querySelectorAll('#windows li')]
        .map((li) => li.textContent)`)).includes('A & <b> "c"'));
    const urls = document.pages.map((p) => p.url);
    assert.ok(urls.includes(PAGE), urls);
    assert.ok(urls.includes(`${base}/plain`), urls);
    // The other partition's page is not this context's.
    assert.ok(!urls.includes(`${base}/elsewhere`), urls);
    const plain = document.pages.find((p) => p.url === `${base}/plain`);
    assert.strictEqual(plain.title, 'Plain &amp; &lt;simple&gt;');
    assert.strictEqual(plain.type, 'page');
    assert.deepStrictEqual(document.supportedApiTypes, ['engine', 'views']);
    assert.strictEqual(document.apiType, 'views');
    assert.strictEqual(document.modeChangesBlocked, false);
  },

  async 'a window tree answers with its lines, a gone window an error'() {
    const answer = await tree(page, page.id, 'showOrRefreshTree', 'role=*');
    assert.strictEqual(answer.requestType, 'showOrRefreshTree');
    assert.strictEqual(answer.result.id, page.id);
    const lines = answer.result.tree.split('\n').filter(Boolean);
    assert.match(lines[0], /^role=\S+ $/);
    assert.ok(lines.slice(1).every((line) => /^(\+\+)+role=/.test(line)), lines);
    const empty = await tree(page, other.id, 'copyTree');
    assert.ok(empty.result.tree.split('\n').filter(Boolean)
        .every((line) => /^\+*$/.test(line)), empty.result.tree);
    const gone = await tree(page, 987654, 'copyTree');
    assert.deepStrictEqual(gone.result,
        { id: 987654, type: 'window', error: 'Window no longer exists.' });
    // A request the page would not send is not answered.
    const count = await run(page, 'accessibility.state.answers.length');
    await run(page, `webui.send('requestViewTreeText', [{requestType: 'other',
        filterAllowed: '', filterAllowedEmpty: '', filterDenied: '', id: 1}]);
        webui.send('requestViewTreeText', ['x'])`);
    await tree(page, page.id, 'copyTree');
    assert.strictEqual(await run(page, 'accessibility.state.answers.length'),
        count + 1);
  },

  async 'a flag set from the page shows now, not in the creation mode'() {
    const before = await data(page);
    assert.strictEqual(before.html, false);
    await run(page, 'accessibility.setProcessFlag(16, true)');
    const after = await data(page);
    assert.strictEqual(after.html, true);
    assert.strictEqual(after.creationMode.html, false);
    assert.ok(app.getAccessibilitySupportFeatures().includes('html'));
    await run(page, 'accessibility.setProcessFlag(16, false)');
    // A value with more than one bit, or none of the page's, does nothing.
    await run(page, 'accessibility.setProcessFlag(3, true)');
    await run(page, 'accessibility.setProcessFlag(32, true)');
    const last = await data(page);
    assert.strictEqual(last.html, false);
    assert.strictEqual(last.nativeAPIs, false);
    assert.deepStrictEqual(app.getAccessibilitySupportFeatures(), []);
  },

  async 'the chosen API type is kept, an unknown one ignored'() {
    await run(page, `accessibility.setApiType('engine')`);
    await run(page, `accessibility.setApiType('bogus')`);
    assert.strictEqual((await data(page)).apiType, 'engine');
    await run(page, `accessibility.setApiType('views')`);
    assert.strictEqual((await data(page)).apiType, 'views');
  },

  async 'a page tree answers with its nodes while the mode covers pages'() {
    const entry = (await data(page)).pages.find((p) => p.url === `${base}/form`);
    // The icon the page told of, escaped like the title.
    assert.strictEqual(entry.faviconUrl, `${base}/icon.png?a&amp;b`);
    const askFor = async (routingId, ...filters) => {
      const before = await run(page, 'accessibility.state.answers.length');
      await run(page, `accessibility.requestPageTree(${entry.processId}, ${
          routingId}, 'showOrRefreshTree', ${
          filters.map((f) => JSON.stringify(f)).join(',')})`);
      await until(page, `accessibility.state.answers.length > ${before}`);
      return (await run(page, `accessibility.state.answers[${before}]`)).result;
    };
    const ask = (...filters) => askFor(entry.routingId, ...filters);
    assert.strictEqual((await ask()).error, 'Accessibility is off for pages.');
    app.setAccessibilitySupportEnabled(true);
    try {
      await run(form, `document.getElementById('user').focus()`);
      const answer = await ask('role=*;name=*;focus*;checked=*;disabled=*;expanded=*');
      assert.strictEqual(answer.processId, entry.processId);
      assert.strictEqual(answer.type, 'page');
      assert.deepStrictEqual(answer.tree.split('\n'), [
        'role=document name=Form ',
        '++role=form name=Sign in ',
        '++++role=generic ',
        '++++++role=text name=User ',
        '++++role=textbox name=User focusable=true focused=true ',
        '++++role=generic ',
        '++++++role=checkbox name=Keep me focusable=true checked=true ',
        '++++++role=text name=Keep me ',
        '++++role=button name=Go disabled=true ',
        '++++++role=text name=Go ',
        '++role=img name=A bird ',
        '++role=navigation name=Main links ',
        '++++role=generic ',
        '++++++role=text name=Main links ',
        '++role=button name=Menu focusable=true expanded=false ',
        '++++role=text name=Menu ',
        '',
      ]);
      // Bounds are the layout's border boxes.
      const boxes = (await ask('bounds=*', '', 'role=text')).tree;
      const [x, y, width, height] = boxes.split('\n')[8]
          .match(/^\+\+\+\+bounds=(\d+),(\d+),(\d+),(\d+) $/).slice(1).map(Number);
      const rect = await run(form, `(() => { const r = document
          .getElementById('go').getBoundingClientRect();
          return [r.x, r.y, r.width, r.height]; })()`);
      assert.deepStrictEqual([x, y, width, height], rect.map(Math.round));
      assert.ok(width > 0 && height > 0, boxes);
    } finally {
      app.setAccessibilitySupportEnabled(false);
    }
    assert.strictEqual((await ask()).error, 'Accessibility is off for pages.');
    assert.strictEqual((await askFor(987654)).error, 'Page no longer exists.');
  },

  async 'a loopback page reaches neither the page nor its messages'() {
    assert.strictEqual(await run(web, 'typeof webui'), 'undefined');
    assert.strictEqual(await run(web, `fetch('${PAGE}current-data.json')
        .then(() => 'fetched', (e) => e.name)`), 'TypeError');
    await run(web, `location.href = '${PAGE}'`);
    await run(web, `document.body.innerHTML =
        '<iframe src="${PAGE}"></iframe>'`);
    await sleep(300);
    assert.strictEqual(await run(web, 'location.href'), `${base}/plain`);
    assert.strictEqual(web.webContents.getURL(), `${base}/plain`);
    assert.strictEqual(await run(web,
        'typeof frames[0].accessibility'), 'undefined');
    // A window it opens does not get there either.
    assert.strictEqual(await run(web,
        `window.open('${PAGE}') === null ? 'none' : 'opened'`), 'opened');
    await sleep(300);
    assert.strictEqual(webContents.getAllWebContents()
        .filter((c) => c.getURL() === PAGE).length, 1);
    // Nor does a redirect the application followed end there: it fails.
    await load(web, `${base}/to-page`);
    assert.strictEqual(await run(web, 'typeof accessibility'), 'undefined');
    assert.strictEqual(await run(web, 'typeof webui'), 'undefined');
  },

  async 'a web host of the same name is no built-in page'() {
    // Served by nobody: it fails, and is no page of the runtime's.
    await load(web, 'http://accessibility.invalid/');
    assert.strictEqual(await run(web, 'typeof webui'), 'undefined');
  },
};

app.whenReady().then(async () => {
  const server = http.createServer((request, response) => {
    if (request.url === '/to-page') {
      response.writeHead(302, { Location: PAGE });
      response.end();
      return;
    }
    if (request.url === '/form') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(FORM);
      return;
    }
    const title = request.url === '/plain' ? 'Plain &amp; &lt;simple&gt;' : 'x';
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(`<!doctype html><title>${title}</title><p>page</p>`);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  other = new WebPageWindow({ show: false });
  other.setTitle('A & <b> "c"');
  web = new WebPageWindow({ show: false });
  await load(web, `${base}/plain`);
  const elsewhere = new WebPageWindow({ show: false,
    webPreferences: { partition: 'elsewhere' } });
  await load(elsewhere, `${base}/elsewhere`);
  form = new WebPageWindow({ show: false });
  await load(form, `${base}/form`);
  page = new WebPageWindow({ show: false });
  await load(page, PAGE);
  let failed = 0;
  try {
    await until(page, 'document.body.dataset.loaded === "true"');
  } catch (error) {
    failed++;
    console.log(`FAILED the page loads: ${error.stack}`);
  }
  for (const [name, check] of Object.entries(checks)) {
    if (failed) break;
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  if (!failed) console.log('all checks passed');
  server.close();
  process.exit(failed ? 1 : 0);
});
