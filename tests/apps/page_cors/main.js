// A page's fetch and XMLHttpRequest across origins: the page's own server
// and an API server answering through the cors package, both on loopback.
// Preflights go before requests that need them, a refused one stops the
// request, answers are kept for their max-age, web security off lifts the
// rules, and the credentials modes decide which requests carry cookies.
// Each failed check prints "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const http = require('http');
const { app, session, WebPageWindow } = require('vireo');
const cors = require('../../support/node_packages/node_modules/cors');

app.on('window-all-closed', () => {});

// What each server saw: "METHOD path cookie origin", "-" for none.
const seen = { page: [], api: [] };
const note = (log, request) => log.push([request.method, request.url,
  request.headers.cookie || '-', request.headers.origin || '-'].join(' '));

const pages = http.createServer((request, response) => {
  note(seen.page, request);
  if (request.url === '/page.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><title>page</title>');
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/plain' });
  response.end(request.method);
});

let pageOrigin = '';
const policies = {
  api: () => cors({ origin: pageOrigin, credentials: true,
    methods: ['GET', 'PUT'], allowedHeaders: ['X-Token'],
    exposedHeaders: ['X-Shown'], maxAge: 60 }),
  refused: () => cors({ origin: 'http://elsewhere.test', methods: ['PUT'],
    allowedHeaders: ['X-Token'] }),
};
const api = http.createServer((request, response) => {
  note(seen.api, request);
  const answer = () => {
    response.writeHead(200, { 'Content-Type': 'text/plain', 'X-Shown': '1',
      'X-Secret': '2' });
    response.end(request.method);
  };
  const policy = policies[request.url.split('/')[1]];
  if (!policy) {
    answer();
    return;
  }
  policy()(request, response, answer);
});

const listen = (server) => new Promise((resolve) =>
  server.listen(0, '127.0.0.1', () =>
    resolve(`http://127.0.0.1:${server.address().port}`)));

function open(webPreferences, url) {
  const window = new WebPageWindow({ show: false, webPreferences });
  return new Promise((resolve) => {
    window.webContents.once('did-finish-load', () => resolve(window));
    window.webContents.loadPage(url, {});
  });
}

let apiOrigin = '';
let window = null;
const run = (target, code) => target.webContents.mainFrame.runScriptInWindow(
  code.replaceAll('API', apiOrigin));
// A fetch's outcome: its status, type and text, or the error's class and
// message.
const fetchIn = (target, args) => run(target, `fetch(${args}).then(
  async (r) => [r.status, r.type, await r.text()],
  (e) => e.constructor.name + ': ' + e.message)`);
const xhrIn = (target, url, withCredentials) => run(target,
  `new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', ${JSON.stringify(url)});
    xhr.withCredentials = ${withCredentials};
    xhr.onloadend = () => resolve(xhr.status);
    xhr.send();
  })`);
const take = (log) => log.splice(0);

const checks = {
  async 'a cross-origin PUT with a custom header asks first'() {
    take(seen.api);
    const outcome = await run(window, `fetch('API/api/item', { method: 'PUT',
      headers: { 'X-Token': 't' }, body: 'x' }).then(async (r) =>
      [r.status, r.type, await r.text(), r.headers.get('X-Shown'),
        r.headers.get('X-Secret')])`);
    assert.deepStrictEqual(outcome, [200, 'cors', 'PUT', '1', null]);
    assert.deepStrictEqual(take(seen.api), [
      `OPTIONS /api/item - ${pageOrigin}`, `PUT /api/item - ${pageOrigin}`]);
  },

  async 'a second within the max-age asks nothing'() {
    const outcome = await fetchIn(window,
      `'API/api/item', { method: 'PUT', headers: { 'X-Token': 't' } }`);
    assert.deepStrictEqual(outcome, [200, 'cors', 'PUT']);
    assert.deepStrictEqual(take(seen.api), [`PUT /api/item - ${pageOrigin}`]);
  },

  async 'a refused preflight is a TypeError and nothing more goes'() {
    const outcome = await fetchIn(window,
      `'API/refused/item', { method: 'PUT', headers: { 'X-Token': 't' } }`);
    assert.strictEqual(outcome, 'TypeError: Failed to fetch');
    assert.deepStrictEqual(take(seen.api),
      [`OPTIONS /refused/item - ${pageOrigin}`]);
  },

  async 'a same-origin request goes as before'() {
    take(seen.page);
    const outcome = await fetchIn(window,
      `'/echo', { method: 'PUT', headers: { 'X-Token': 't' } }`);
    assert.deepStrictEqual(outcome, [200, 'basic', 'PUT']);
    assert.deepStrictEqual(take(seen.page), [`PUT /echo c=1 ${pageOrigin}`]);
  },

  async 'the credentials modes decide which requests carry cookies'() {
    const cases = [
      ['fetch include', () => fetchIn(window,
        `'API/api/creds', { credentials: 'include' }`), seen.api, 'c=1'],
      ['fetch default', () => fetchIn(window, `'API/api/creds'`), seen.api,
        '-'],
      ['fetch omit, same origin', () => fetchIn(window,
        `'/creds', { credentials: 'omit' }`), seen.page, '-'],
      ['fetch default, same origin', () => fetchIn(window, `'/creds'`),
        seen.page, 'c=1'],
      ['xhr withCredentials', () => xhrIn(window, `${apiOrigin}/api/creds`,
        true), seen.api, 'c=1'],
      ['xhr without', () => xhrIn(window, `${apiOrigin}/api/creds`, false),
        seen.api, '-'],
    ];
    for (const [name, send, log, cookie] of cases) {
      take(log);
      const outcome = await send();
      assert.ok(outcome === 200 || outcome[0] === 200,
        `${name}: ${JSON.stringify(outcome)}`);
      assert.deepStrictEqual(take(log).map((line) => line.split(' ')[2]),
        [cookie], name);
    }
  },

  async 'modes keep to their rules'() {
    take(seen.api);
    assert.deepStrictEqual(await fetchIn(window,
      `'API/plain', { mode: 'no-cors' }`), [0, 'opaque', '']);
    assert.strictEqual(await fetchIn(window, `'API/plain'`),
      'TypeError: Failed to fetch');
    assert.strictEqual(await fetchIn(window,
      `'API/plain', { mode: 'same-origin' }`), 'TypeError: Failed to fetch');
    // XMLHttpRequest is in cors mode: a refused answer is an error.
    assert.strictEqual(await xhrIn(window, `${apiOrigin}/plain`, false), 0);
    // The same-origin one never left.
    assert.deepStrictEqual(take(seen.api).map((line) => line.split(' ')[1]),
      ['/plain', '/plain', '/plain']);
    const thrown = await run(window, `[
      { mode: 'no-cors', method: 'PUT' }, { mode: 'navigate' },
      { mode: 'sideways' }, { credentials: 'always' },
    ].map((init) => {
      try {
        return new Request('API/plain', init).mode;
      } catch (error) {
        return error.constructor.name;
      }
    }).concat([new Request('/x', { credentials: 'include' }).credentials,
      new Request('/x').mode])`);
    assert.deepStrictEqual(thrown, ['TypeError', 'TypeError', 'TypeError',
      'TypeError', 'include', 'cors']);
  },

  async 'preflights pass the web-request stages'() {
    const { webRequest } = session.fromPartition('');
    const stages = [];
    const record = (stage) => (details, answer) => {
      const path = new URL(details.url).pathname;
      stages.push([stage, details.method, path,
        details.statusCode || details.error || ''].join(' '));
      if (answer) answer({});
    };
    const filter = { urls: [`${apiOrigin}/*`] };
    webRequest.onBeforeRequest(filter, record('before-request'));
    webRequest.onBeforeSendHeaders(filter, record('before-send-headers'));
    webRequest.onHeadersReceived(filter, record('headers-received'));
    webRequest.onCompleted(filter, record('completed'));
    webRequest.onErrorOccurred(filter, record('error-occurred'));
    try {
      take(seen.api);
      assert.deepStrictEqual(await fetchIn(window, `'API/api/staged',
        { method: 'PUT', headers: { 'X-Token': 't' } }`),
      [200, 'cors', 'PUT']);
      for (const expected of ['before-request OPTIONS /api/staged ',
        'before-send-headers OPTIONS /api/staged ',
        'headers-received OPTIONS /api/staged 204',
        'before-send-headers PUT /api/staged ',
        'completed PUT /api/staged 200']) {
        assert.ok(stages.includes(expected), `${expected}: ${stages}`);
      }
      // The PUT asks its headers only once its preflight passed.
      assert.ok(stages.indexOf('headers-received OPTIONS /api/staged 204') <
        stages.indexOf('before-send-headers PUT /api/staged '), `${stages}`);
      assert.deepStrictEqual(take(seen.api).map((line) => line.split(' ')[0]),
        ['OPTIONS', 'PUT']);
      stages.length = 0;
      assert.strictEqual(await fetchIn(window, `'API/refused/staged',
        { method: 'PUT', headers: { 'X-Token': 't' } }`),
      'TypeError: Failed to fetch');
      assert.ok(stages.includes('error-occurred PUT /refused/staged ' +
        'net::ERR_FAILED'), `${stages}`);
      assert.deepStrictEqual(take(seen.api).map((line) => line.split(' ')[0]),
        ['OPTIONS']);
    } finally {
      for (const stage of ['onBeforeRequest', 'onBeforeSendHeaders',
        'onHeadersReceived', 'onCompleted', 'onErrorOccurred']) {
        webRequest[stage](null);
      }
    }
  },

  async 'with web security off nothing asks'() {
    const open_window = await open({ webSecurity: false },
      `${pageOrigin}/page.html`);
    take(seen.api);
    const outcome = await fetchIn(open_window,
      `'API/refused/item', { method: 'PUT', headers: { 'X-Token': 't' } }`);
    assert.deepStrictEqual(outcome, [200, 'basic', 'PUT']);
    assert.deepStrictEqual(take(seen.api).map((line) => line.split(' ')[0]),
      ['PUT']);
    open_window.destroy();
  },
};

app.whenReady().then(async () => {
  pageOrigin = await listen(pages);
  apiOrigin = await listen(api);
  // One cookie for the host both servers share; the modes decide where it
  // goes.
  await session.fromPartition('').cookies.set({ url: `${apiOrigin}/`,
    name: 'c', value: '1' });
  window = await open({}, `${pageOrigin}/page.html`);
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  pages.close();
  api.close();
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
