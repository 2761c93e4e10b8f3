// The cookies of a session on the real network: Set-Cookie lines of this
// script's own loopback server reach the store and its change events,
// later loads of the net module and of pages send them back by the
// same-site rules, and the cookies object reads, stores, removes and
// flushes them. Run with host rules mapping a.test, sub.a.test and b.test
// to 127.0.0.1 and the proxy variables cleared. Each failed check prints
// "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { app, net, session, WebPageWindow } = require('vireo');

app.on('window-all-closed', () => {});

// What the server saw, per path.
const seen = {};
let port = 0;
const pages = {
  '/top': '<!doctype html><title>top</title>' +
    '<iframe src="http://a.test:PORT/inner"></iframe>',
  '/inner': '<!doctype html><title>inner</title>',
  '/page': '<!doctype html><title>page</title>',
  '/go': '<!doctype html><title>go</title>',
  '/doc': '<!doctype html><title>doc</title>',
};
const server = http.createServer((req, res) => {
  const route = req.url.split('?')[0];
  (seen[route] ??= []).push(req.headers.cookie ?? null);
  if (route === '/set') {
    res.setHeader('Set-Cookie', ['h=1; HttpOnly', 's=2',
      'm=3; Max-Age=3600']);
  } else if (route === '/doc') {
    res.setHeader('Set-Cookie', ['r=1', 'hr=2; HttpOnly']);
  } else if (route === '/samesite') {
    res.setHeader('Set-Cookie', ['lax=1; SameSite=Lax',
      'strict=1; SameSite=Strict', 'plain=1']);
  }
  const page = pages[route];
  res.setHeader('Content-Type', page ? 'text/html' : 'text/plain');
  res.end(page ? page.replace('PORT', port) : 'ok');
});

function load(url, options = {}) {
  return new Promise((resolve, reject) => {
    const loader = net.createUrlLoader({ url, ...options });
    loader.on('data', (event, chunk, resume) => resume());
    loader.on('complete', resolve);
    loader.on('error', (event, error) => reject(new Error(error)));
  });
}

function loadPage(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

const keysOf = (cookie) => Object.keys(cookie).join(',');
const sessionKeys = 'name,value,domain,hostOnly,path,secure,httpOnly,session,' +
  'sameSite';
const persistentKeys = 'name,value,domain,hostOnly,path,secure,httpOnly,' +
  'session,expirationDate,sameSite';

const checks = {
  async 'a response list becomes cookies with one change event each'() {
    const cookies = session.fromPartition('').cookies;
    const changes = [];
    const listener = (event, cookie, cause, removed) =>
      changes.push([cookie.name, cause, removed]);
    cookies.on('changed', listener);
    const before = Date.now() / 1000;
    await load(`http://a.test:${port}/set`, { useSessionCookies: true });
    await new Promise((resolve) => setTimeout(resolve, 50));
    cookies.removeListener('changed', listener);
    assert.deepStrictEqual(changes, [['h', 'inserted', false],
      ['s', 'inserted', false], ['m', 'inserted', false]]);
    const all = await cookies.get({});
    assert.deepStrictEqual(all.map((c) => c.name), ['h', 's', 'm']);
    assert.strictEqual(keysOf(all[0]), sessionKeys);
    assert.strictEqual(keysOf(all[2]), persistentKeys);
    assert.deepStrictEqual(all.map((c) => c.httpOnly), [true, false, false]);
    assert.deepStrictEqual(all.map((c) => c.session), [true, true, false]);
    assert.ok(Math.abs(all[2].expirationDate - before - 3600) < 60);
    assert.strictEqual(all[0].domain, 'a.test');
    assert.strictEqual(all[0].hostOnly, true);
    assert.strictEqual(all[0].sameSite, 'unspecified');
  },

  async 'the net module sends cookies only when asked to'() {
    for (const [options, expected] of [
      [{}, null],
      [{ useSessionCookies: true }, 'h=1; s=2; m=3'],
      [{ credentials: 'include' }, 'h=1; s=2; m=3'],
      [{ credentials: 'omit' }, null],
    ]) {
      seen['/echo'] = [];
      await load(`http://a.test:${port}/echo`, options);
      assert.deepStrictEqual(seen['/echo'], [expected], JSON.stringify(options));
    }
    // Another host gets none; a subdomain of a host-only cookie none.
    for (const host of ['b.test', 'sub.a.test']) {
      seen['/echo'] = [];
      await load(`http://${host}:${port}/echo`, { useSessionCookies: true });
      assert.deepStrictEqual(seen['/echo'], [null], host);
    }
  },

  async "a page's fetch sends the cookies back"() {
    const window = new WebPageWindow({ show: false });
    await loadPage(window.webContents, `http://a.test:${port}/page`);
    assert.deepStrictEqual(seen['/page'].slice(-1), ['h=1; s=2; m=3']);
    seen['/echo'] = [];
    const status = await window.webContents.mainFrame.runScriptInWindow(
      'fetch("/echo").then((r) => r.status)');
    assert.strictEqual(status, 200);
    assert.deepStrictEqual(seen['/echo'], ['h=1; s=2; m=3']);
    window.destroy();
  },

  async 'same-site cookies stay out of cross-site frames'() {
    const cookies = session.fromPartition('').cookies;
    for (const name of ['h', 's', 'm']) {
      await cookies.remove(`http://a.test:${port}/`, name);
    }
    await load(`http://a.test:${port}/samesite`, { useSessionCookies: true });
    const window = new WebPageWindow({ show: false });
    seen['/inner'] = [];
    await loadPage(window.webContents, `http://b.test:${port}/top`);
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepStrictEqual(seen['/inner'], [null], 'cross-site iframe');
    // A cross-site top-level navigation carries the lax ones.
    seen['/go'] = [];
    const stopped = new Promise((resolve) =>
      window.webContents.once('did-stop-loading', resolve));
    await window.webContents.mainFrame.runScriptInWindow(
      `location.href = "http://a.test:${port}/go"; 1`);
    await stopped;
    assert.deepStrictEqual(seen['/go'], ['lax=1; plain=1']);
    window.destroy();
  },

  async "document.cookie reads and writes the session's store"() {
    const ses = session.fromPartition('');
    await ses.clearStorageData({ storages: ['cookies'] });
    const { cookies } = ses;
    const changes = [];
    const listener = (event, cookie, cause, removed) =>
      changes.push([cookie.name, cause, removed]);
    cookies.on('changed', listener);
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    const run = (script) => contents.mainFrame.runScriptInWindow(script);
    // The response's cookies, without the httpOnly one.
    await loadPage(contents, `http://a.test:${port}/doc`);
    assert.strictEqual(await run('document.cookie'), 'r=1');
    // A cookie the page sets is in the store at once, heard as a change,
    // and goes with the page's next request.
    assert.strictEqual(await run('document.cookie = "w=5; path=/"; ' +
      'document.cookie'), 'r=1; w=5');
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepStrictEqual(changes.filter(([name]) => name === 'w'),
      [['w', 'inserted', false]]);
    const [stored] = await cookies.get({ name: 'w' });
    assert.deepStrictEqual([stored.domain, stored.hostOnly, stored.httpOnly],
      ['a.test', true, false]);
    seen['/echo'] = [];
    await run('fetch("/echo").then((r) => r.status)');
    assert.deepStrictEqual(seen['/echo'], ['r=1; hr=2; w=5']);
    // The page neither writes over an httpOnly cookie nor makes one; a
    // past expiry removes its own.
    for (const [line, expected] of [
      ['hr=x', 'r=1; w=5'],
      ['z=1; HttpOnly', 'r=1; w=5'],
      ['w=; Max-Age=0', 'r=1'],
      ['dd=4; domain=a.test', 'r=1; dd=4'],
      ['o=1; domain=b.test', 'r=1; dd=4'],
    ]) {
      assert.strictEqual(await run(`document.cookie = ${JSON.stringify(line)};
        document.cookie`), expected, line);
    }
    const [httpOnly] = await cookies.get({ name: 'hr' });
    assert.strictEqual(httpOnly.value, '2');
    assert.deepStrictEqual(await cookies.get({ name: 'z' }), []);
    // Documents of no frame have none; another host sees none of these.
    assert.strictEqual(await run(`new DOMParser().parseFromString('<p>',
      'text/html').cookie`), '');
    await loadPage(contents, `http://b.test:${port}/page`);
    assert.strictEqual(await run('document.cookie'), '');
    // A cross-site frame gets no lax cookie, and its own writes are
    // refused as the store refuses a cross-site load's.
    await loadPage(contents, `http://b.test:${port}/top`);
    const [inner] = contents.mainFrame.frames;
    assert.strictEqual(await inner.runScriptInWindow(
      'document.cookie = "x=1"; document.cookie'), '');
    assert.deepStrictEqual(await cookies.get({ name: 'x' }), []);
    // An opaque origin and a file have none and store none.
    for (const url of ['data:text/html,<title>d</title>',
      `file://${path.join(__dirname, 'package.json')}`]) {
      await loadPage(contents, url);
      assert.strictEqual(await run('document.cookie = "f=1"; document.cookie'),
        '', url);
    }
    assert.deepStrictEqual(await cookies.get({ name: 'f' }), []);
    cookies.removeListener('changed', listener);
    window.destroy();
    await ses.clearStorageData({ storages: ['cookies'] });
  },

  async 'the store method, the filters and the removal'() {
    const cookies = session.fromPartition('').cookies;
    const url = `http://a.test:${port}/`;
    const changes = [];
    const listener = (event, cookie, cause, removed) =>
      changes.push([cookie.name, cause, removed]);
    cookies.on('changed', listener);
    await cookies.set({ url, name: 'd', value: 'v', domain: 'a.test' });
    const [stored] = await cookies.get({ name: 'd' });
    assert.strictEqual(stored.domain, '.a.test');
    assert.strictEqual(stored.hostOnly, false);
    assert.strictEqual(stored.sameSite, 'lax');
    assert.strictEqual(stored.secure, false);
    for (const [filter, names] of [
      [{ domain: 'a.test', name: 'd' }, ['d']],
      [{ domain: 'sub.a.test', name: 'd' }, ['d']],
      [{ domain: 'test', name: 'd' }, []],
      [{ secure: 1, name: 'd' }, ['d']],
      [{ session: false, name: 'd' }, []],
      [{ url: '', name: 'd' }, ['d']],
      [{ url: 5, name: 'd' }, ['d']],
      [{ url: `http://sub.a.test:${port}/x`, name: 'd' }, ['d']],
      [{ url: `http://b.test:${port}/`, name: 'd' }, []],
    ]) {
      const found = await cookies.get(filter);
      assert.deepStrictEqual(found.map((c) => c.name), names,
        JSON.stringify(filter));
    }
    await cookies.remove(url, 'd');
    cookies.removeListener('changed', listener);
    assert.deepStrictEqual(changes.filter(([name]) => name === 'd'),
      [['d', 'inserted', false], ['d', 'explicit', true]]);
    assert.deepStrictEqual(await cookies.get({ name: 'd' }), []);
  },

  async 'stores the engine refuses reject with their reasons'() {
    const cookies = session.fromPartition('').cookies;
    const url = `http://a.test:${port}/`;
    const message = (details) => cookies.set(details).then(
      () => 'stored', (error) => error.message);
    for (const [details, expected] of [
      [{ name: 'x' }, /^The cookie URL must be given\.$/],
      [{ url: 'not a url', name: 'x' }, /^Failed to set cookie - .*EXCLUDE_INVALID_DOMAIN$/],
      [{ url, name: 'x', sameSite: 'Lax' }, /^Failed to convert 'Lax' to an appropriate cookie same site value$/],
      [{ url, name: 'x', domain: 'b.test' }, /EXCLUDE_INVALID_DOMAIN$/],
      [{ url, name: 'x', secure: true }, /EXCLUDE_SECURE_ONLY$/],
      [{ url, name: 'x', sameSite: 'no_restriction' }, /EXCLUDE_SECURE_ONLY$/],
      [{ url, name: '__Host-x', value: 'v', path: '/a' }, /EXCLUDE_INVALID_PREFIX$/],
      [{ url, name: 'x', value: 'a;b' }, /EXCLUDE_DISALLOWED_CHARACTER$/],
      [{ url, name: 'x', sameSite: 'no_restriction', secure: false },
        /EXCLUDE_SAMESITE_NONE_INSECURE$/],
    ]) {
      assert.match(await message(details), expected, JSON.stringify(details));
    }
    // An expiry of 0 is the epoch, long past: nothing is kept.
    assert.strictEqual(await message({ url, name: 'e', value: 'v',
      expirationDate: 0 }), 'stored');
    assert.deepStrictEqual(await cookies.get({ name: 'e' }), []);
    const later = Date.now() / 1000 + 1000;
    await cookies.set({ url, name: 'e', value: 'v', expirationDate: later });
    const [kept] = await cookies.get({ name: 'e' });
    assert.ok(Math.abs(kept.expirationDate - later) < 0.001);
  },

  async "clearing storage takes the cookies of the origin's host, or all"() {
    const ses = session.fromPartition('clearing');
    const { cookies } = ses;
    const names = async () => (await cookies.get({})).map((c) => c.name);
    // The media device ids' salt goes with every clearing of cookies.
    const salt = () =>
      process._linkedBinding('session_test').mediaSalt(ses);
    const salts = [salt()];
    const saltChanged = () => {
      salts.push(salt());
      return salts.at(-1) !== salts.at(-2);
    };
    const fill = async () => {
      await cookies.set({ url: 'http://a.test/', name: 'a', value: '1' });
      await cookies.set({ url: 'http://b.test/', name: 'b', value: '1' });
      await cookies.set({ url: 'http://sub.a.test/', name: 'd', value: '1',
        domain: 'a.test' });
      await cookies.set({ url: 'http://sub.a.test/', name: 's', value: '1' });
    };
    await fill();
    assert.strictEqual(await ses.clearStorageData(
      { origin: 'http://a.test', storages: ['cookies'] }), undefined);
    assert.deepStrictEqual(await names(), ['b', 's']);
    assert.ok(saltChanged(), 'an origin\'s cookies');
    // An origin that is no URL text names nothing; other kinds leave the
    // cookies.
    await fill();
    await ses.clearStorageData({ origin: 5 });
    salts.push(salt());
    await ses.clearStorageData({ storages: ['localstorage', 'nonsense'] });
    await ses.clearStorageData({ storages: [] });
    assert.ok(!saltChanged(), 'other kinds');
    assert.deepStrictEqual(await names(), ['b', 's', 'a', 'd']);
    await ses.clearStorageData();
    assert.deepStrictEqual(await names(), []);
    assert.ok(saltChanged(), 'everything');
    assert.ok(salts.every((one) => one.length > 0));
    assert.strictEqual(ses.flushStorageData(), undefined);
  },

  async 'a flushed persistent partition is on disk for sqlite3'() {
    const persistent = session.fromPartition('persist:cookies');
    await persistent.cookies.set({ url: `http://a.test:${port}/`, name: 'disk',
      value: 'kept', expirationDate: Date.now() / 1000 + 1000 });
    await persistent.cookies.flushStore();
    const file = path.join(persistent.storagePath, 'Network', 'Cookies');
    const rows = execFileSync('sqlite3', [file,
      'SELECT host_key, name, value FROM cookies']).toString().trim();
    assert.strictEqual(rows, 'a.test|disk|kept');
    // The default session's cookies are not this partition's.
    assert.deepStrictEqual(await session.fromPartition('').cookies.get(
      { name: 'disk' }), []);
    // In memory: no file.
    const memory = session.fromPartition('in-memory');
    await memory.cookies.set({ url: `http://a.test:${port}/`, name: 'm',
      value: 'v', expirationDate: Date.now() / 1000 + 1000 });
    await memory.cookies.flushStore();
    assert.strictEqual(memory.storagePath, null);
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  server.close();
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
