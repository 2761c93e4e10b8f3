// Which Referer each request of a page carries, seen by a loopback server
// (127.0.0.1 is the page's origin, localhost another): every policy a
// document's Referrer-Policy header sets, for its loads and for the
// navigation it starts, each to its own and to the other origin; a meta
// element over the header; a link's referrerpolicy and rel=noreferrer;
// window.open's noreferrer; fetch's referrer and referrerPolicy, a forged
// referrer of another origin replaced by the page's own URL; the elements'
// `referrerPolicy` properties, a referrer meta element a script adds or
// changes, and a worker script's own Referrer-Policy header. Prints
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

let port = 0;
const self = () => `http://127.0.0.1:${port}`;
const other = () => `http://localhost:${port}`;

// What each `/r?case=...` and `/land?case=...` request carried.
const heard = {};
const policies = ['no-referrer', 'no-referrer-when-downgrade', 'same-origin',
  'origin', 'strict-origin', 'origin-when-cross-origin',
  'strict-origin-when-cross-origin', 'unsafe-url'];

const pages = {
  // A document under the header's policy: loads to both origins, then
  // the given navigation.
  '/doc': (query, response) => {
    response.setHeader('Referrer-Policy', query.get('policy'));
    const name = query.get('policy');
    return `<script>
Promise.all([fetch('/r?case=${name} same'),
  fetch('${other()}/r?case=${name} cross', { mode: 'no-cors' })])
  .then(() => { window.fetched = true; });
</script>`;
  },
  '/meta': (query, response) => {
    response.setHeader('Referrer-Policy', 'unsafe-url');
    return `<meta name="referrer" content="unknown-one">
<meta name="referrer" content="origin"><meta name="referrer" content="what">
<script>fetch('${other()}/r?case=meta cross', { mode: 'no-cors' })
  .then(() => { window.fetched = true; });</script>
<a id="nav" href="${other()}/land?case=meta link">x</a>`;
  },
  '/links': () => `
<a id="attr" referrerpolicy="no-referrer" href="/land?case=attribute">a</a>
<a id="origin" referrerpolicy="ORIGIN" href="/land?case=attribute origin">b</a>
<a id="rel" rel="noreferrer" href="/land?case=rel">c</a>
<a id="plain" href="${other()}/land?case=plain">d</a>`,
  '/options': () => '<p>options</p>',
  '/frames': () => `
<iframe id="none" referrerpolicy="no-referrer"
  src="${other()}/land?case=iframe none"></iframe>
<iframe referrerpolicy="Origin" src="/land?case=iframe origin"></iframe>
<iframe src="${other()}/land?case=iframe plain"></iframe>
<script>
const added = document.createElement('iframe');
added.referrerPolicy = 'same-origin';
added.src = '${other()}/land?case=iframe added';
document.body.append(added);
</script>`,
  '/worker.js': (query, response) => {
    if (query.get('policy')) {
      response.setHeader('Referrer-Policy', query.get('policy'));
    }
    return `fetch('/r?case=worker ${query.get('policy') || 'plain'}')
  .then(() => postMessage('done'));`;
  },
  '/land': () => '<p>landed</p>',
  '/r': () => 'ok',
};

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://host');
  const name = url.searchParams.get('case');
  if (name) heard[name] = request.headers.referer || '';
  response.setHeader('Access-Control-Allow-Origin', '*');
  const page = pages[url.pathname];
  if (!page) {
    response.statusCode = 404;
    response.end();
    return;
  }
  const body = page(url.searchParams, response);
  response.setHeader('Content-Type', url.pathname === '/r' ? 'text/plain'
    : url.pathname.endsWith('.js') ? 'text/javascript' : 'text/html');
  response.end(body);
});

async function load(contents, url) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}
const run = (contents, script) => contents.mainFrame.runScriptInWindow(script);
async function until(contents, script) {
  for (let i = 0; i < 400; i++) {
    if (await run(contents, script).catch(() => false)) return true;
    await sleep(10);
  }
  return false;
}
// Clicks `id` and waits for the next document; answers its referrer.
async function follow(contents, id) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    run(contents, `document.getElementById('${id}').click()`);
  });
  return run(contents, 'document.referrer');
}

// Each policy by the header: its loads, and a cross-origin navigation
// whose document and request show the same referrer.
async function headerChecks(contents) {
  const seen = {};
  const expected = {};
  for (const policy of policies) {
    const doc = `${self()}/doc?policy=${policy}`;
    await load(contents, doc + '#part');
    await until(contents, 'window.fetched');
    await new Promise((resolve) => {
      contents.once('did-finish-load', resolve);
      run(contents, `location.href = '${other()}/land?case=${policy} nav'`);
    });
    seen[policy] = [heard[`${policy} same`], heard[`${policy} cross`],
      heard[`${policy} nav`], await run(contents, 'document.referrer')];
    const origin = `${self()}/`;
    const [same, cross] = {
      'no-referrer': ['', ''],
      'no-referrer-when-downgrade': [doc, doc],
      'same-origin': [doc, ''],
      origin: [origin, origin],
      'strict-origin': [origin, origin],
      'origin-when-cross-origin': [doc, origin],
      'strict-origin-when-cross-origin': [doc, origin],
      'unsafe-url': [doc, doc],
    }[policy];
    expected[policy] = [same, cross, cross, cross];
  }
  expect('header policies (same load, cross load, navigation, document)',
    seen, expected);
}

async function pageChecks(contents) {
  await load(contents, `${self()}/meta`);
  await until(contents, 'window.fetched');
  const metaDocument = await follow(contents, 'nav');
  expect('meta over header', [heard['meta cross'], heard['meta link'],
    metaDocument], [`${self()}/`, `${self()}/`, `${self()}/`]);

  const links = `${self()}/links`;
  const seen = {};
  for (const id of ['attr', 'origin', 'rel', 'plain']) {
    await load(contents, links);
    seen[id] = await follow(contents, id);
  }
  expect('links', [seen, heard.attribute, heard.rel], [{
    attr: '', origin: `${self()}/`, rel: '', plain: `${self()}/`,
  }, '', '']);
}

async function openChecks(contents) {
  await load(contents, `${self()}/links`);
  const children = [];
  const listener = (event, child) => children.push(child);
  contents.on('did-create-window', listener);
  const opened = await run(contents, `[
    window.open('${self()}/land?case=open noreferrer', '_blank',
      'noreferrer') === null,
    window.open('${self()}/land?case=open', '_blank') !== null]`);
  for (let i = 0; i < 400 && (heard['open'] === undefined ||
    heard['open noreferrer'] === undefined); i++) await sleep(10);
  expect('window.open', [opened, heard['open noreferrer'], heard.open],
    [[true, true], '', `${self()}/links`]);
  contents.removeListener('did-create-window', listener);
  for (const child of children) {
    const window = WebPageWindow.fromWebContents?.(child);
    if (window) window.destroy();
    else if (child.close) child.close();
  }
}

async function fetchChecks(contents) {
  const page = `${self()}/options`;
  await load(contents, page);
  const members = await run(contents, `(() => {
    const made = new Request('/x', { referrerPolicy: 'origin',
      referrer: '/from' });
    let bad = '';
    try { new Request('/x', { referrerPolicy: 'sometimes' }); }
    catch (error) { bad = error.name; }
    return [new Request('/x').referrer, new Request('/x').referrerPolicy,
      made.referrerPolicy, made.referrer, new Request(made).referrerPolicy,
      new Request('/x', { referrer: '' }).referrer, bad];
  })()`);
  expect('Request members', members, ['about:client', '', 'origin',
    `${self()}/from`, 'origin', '', 'TypeError']);
  await run(contents, `Promise.all([
    fetch('/r?case=opt policy', { referrerPolicy: 'origin' }),
    fetch('/r?case=opt none', { referrer: '' }),
    fetch('/r?case=opt path', { referrer: '/elsewhere?q' }),
    fetch('${other()}/r?case=opt forged', { mode: 'no-cors',
      referrer: '${other()}/secret', referrerPolicy: 'unsafe-url' }),
    new Promise((resolve) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', '${other()}/r?case=xhr');
      xhr.onloadend = resolve;
      xhr.send();
    }),
  ]).then(() => true)`);
  expect('fetch options', [heard['opt policy'], heard['opt none'],
    heard['opt path'], heard['opt forged'], heard.xhr],
  [`${self()}/`, '', `${self()}/elsewhere?q`, page, `${self()}/`]);
}

// Each iframe's navigations go under its referrerpolicy, else its
// document's.
async function frameChecks(contents) {
  await load(contents, `${self()}/frames`);
  const names = ['iframe none', 'iframe origin', 'iframe plain',
    'iframe added'];
  for (let i = 0; i < 400 && names.some((name) => heard[name] === undefined);
    i++) {
    await sleep(10);
  }
  await run(contents, `document.getElementById('none').src =
    '${other()}/land?case=iframe changed'`);
  for (let i = 0; i < 400 && heard['iframe changed'] === undefined; i++) {
    await sleep(10);
  }
  expect('iframe referrerpolicy', [...names, 'iframe changed'].map(
    (name) => heard[name]), ['', `${self()}/`, `${self()}/`, '', '']);
}

// The elements' referrerPolicy properties, a referrer meta element a
// script adds and then changes, and a worker's own policy header.
async function scriptedChecks(contents) {
  const page = `${self()}/options`;
  await load(contents, page);
  const properties = await run(contents, `['a', 'area', 'img', 'iframe',
    'link', 'script'].map((tag) => {
    const element = document.createElement(tag);
    const read = [element.referrerPolicy];
    element.setAttribute('referrerpolicy', 'ORIGIN');
    read.push(element.referrerPolicy);
    element.setAttribute('referrerpolicy', 'sometimes');
    read.push(element.referrerPolicy);
    element.referrerPolicy = 'no-referrer';
    read.push(element.getAttribute('referrerpolicy'));
    return read;
  })`);
  const row = ['', 'origin', '', 'no-referrer'];
  expect('referrerPolicy properties', properties,
    [row, row, row, row, row, row]);
  await run(contents, `(async () => {
    const meta = document.createElement('meta');
    meta.name = 'referrer';
    meta.content = 'no-referrer';
    document.head.append(meta);
    await fetch('/r?case=added meta');
    meta.content = 'origin';
    await fetch('/r?case=changed meta');
    return true;
  })()`);
  expect('script-added meta', [heard['added meta'], heard['changed meta']],
    ['', `${self()}/`]);
  await load(contents, page);
  await run(contents, `Promise.all(['no-referrer', 'origin', ''].map(
    (policy) => new Promise((resolve) => {
      const worker = new Worker('/worker.js?policy=' + policy);
      worker.onmessage = resolve;
    }))).then(() => true)`);
  expect('worker script policy', [heard['worker no-referrer'],
    heard['worker origin'], heard['worker plain']], ['', `${self()}/`, page]);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  try {
    await headerChecks(contents);
    await pageChecks(contents);
    await fetchChecks(contents);
    await openChecks(contents);
    await scriptedChecks(contents);
    await frameChecks(contents);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  window.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
