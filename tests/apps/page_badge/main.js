// Pages set the application badge: each check prints "FAILED <name>: <why>"
// when it does not hold; the app then exits 1.
const assert = require('assert');
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');

const run = (window, code) => window.webContents.mainFrame.runScriptInWindow(code);
// The badge count once it is `count`; the page's requests cross a pipe.
async function badgeBecomes(count) {
  for (let i = 0; i < 500 && app.getBadgeCount() !== count; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return app.getBadgeCount();
}
const overlays = (window) => testing.taskbarJournal(window)
    .filter((c) => c.method === 'overlay').map((c) => c.text);

let window;
// A worker of a loopback page badges the application on its messages and
// answers with what its call gave.
const workerScript = `self.addEventListener('message', (event) => {
  const { clear, value } = event.data;
  const call = clear ? navigator.clearAppBadge()
                     : navigator.setAppBadge(...value);
  call.then(() => 'resolved', (error) => error.constructor.name + ': ' +
                                          error.message)
      .then((answer) => event.ports[0].postMessage(answer));
});`;
const server = http.createServer((request, response) => {
  const script = request.url === '/sw.js';
  response.writeHead(200, {
    'Content-Type': script ? 'text/javascript' : 'text/html',
  });
  response.end(script ? workerScript : '<!doctype html><title>w</title>');
});
const toWorker = (page, data) => run(page, `(async () => {
  const r = await navigator.serviceWorker.register('sw.js');
  await navigator.serviceWorker.ready;
  const channel = new MessageChannel();
  const answer = new Promise((resolve) => {
    channel.port1.onmessage = (event) => resolve(event.data);
  });
  r.active.postMessage(${JSON.stringify(data)}, [channel.port2]);
  return answer;
})()`);

const checks = {
  async 'a page sets, marks and clears the badge'() {
    testing.clearTaskbarJournal();
    assert.strictEqual(await run(window,
        'navigator.setAppBadge(5).then((v) => v === undefined)'), true);
    assert.strictEqual(await badgeBecomes(5), 5);
    await run(window, 'navigator.setAppBadge()');
    assert.strictEqual(await badgeBecomes(0), 0);
    await run(window, 'navigator.setAppBadge(7.9)');
    assert.strictEqual(await badgeBecomes(7), 7);
    await run(window, 'navigator.clearAppBadge()');
    assert.strictEqual(await badgeBecomes(0), 0);
    await run(window, 'navigator.setAppBadge(3)');
    assert.strictEqual(await badgeBecomes(3), 3);
    await run(window, 'navigator.setAppBadge(0)');
    assert.strictEqual(await badgeBecomes(0), 0);
    assert.deepStrictEqual(overlays(window), [
      '5 notifications', 'New notification', '7 notifications',
      'No notifications', '3 notifications', 'No notifications',
    ]);
  },

  async 'the largest count stands for bigger numbers'() {
    await run(window, 'navigator.setAppBadge(2 ** 32 + 7)');
    assert.strictEqual(await badgeBecomes(2147483647), 2147483647);
    await run(window, 'navigator.clearAppBadge()');
    assert.strictEqual(await badgeBecomes(0), 0);
  },

  async 'bad values reject in the page and send nothing'() {
    app.setBadgeCount(2);
    const errors = await run(window, `Promise.all(
        [-1, NaN, Infinity, 2 ** 53, Symbol('x')].map((v) =>
            navigator.setAppBadge(v).then(() => 'resolved',
                                          (e) => e.constructor.name)))`);
    assert.deepStrictEqual(errors,
        ['TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError']);
    // A later request on the same pipe is the first the browser hears.
    await run(window, 'navigator.setAppBadge(6)');
    assert.strictEqual(await badgeBecomes(6), 6);
  },

  async 'a frame inside the page does not badge the application'() {
    app.setBadgeCount(1);
    await run(window, 'frames[0].navigator.setAppBadge(9)');
    // Nothing to wait for but the frame's request to have crossed.
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.strictEqual(app.getBadgeCount(), 1);
    await run(window, 'frames[0].navigator.clearAppBadge()');
    await run(window, 'navigator.setAppBadge(8)');
    assert.strictEqual(await badgeBecomes(8), 8);
  },

  async 'a service worker sets and clears the badge'() {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const page = new WebPageWindow({ show: false });
    await new Promise((resolve) => {
      page.webContents.once('did-finish-load', resolve);
      page.webContents.loadPage(
          `http://127.0.0.1:${server.address().port}/page.html`, {});
    });
    try {
      app.setBadgeCount(1);
      assert.strictEqual(await toWorker(page, { value: [4] }), 'resolved');
      assert.strictEqual(await badgeBecomes(4), 4);
      assert.strictEqual(await toWorker(page, { clear: true }), 'resolved');
      assert.strictEqual(await badgeBecomes(0), 0);
      // The worker's values follow the page's rules, and nothing is sent.
      app.setBadgeCount(2);
      assert.strictEqual(await toWorker(page, { value: [-1] }),
          "TypeError: Failed to execute 'setAppBadge' on 'WorkerNavigator': " +
          "Value is outside the 'unsigned long long' value range.");
      assert.strictEqual(app.getBadgeCount(), 2);
      // The flag shows no count.
      assert.strictEqual(await toWorker(page, { value: [] }), 'resolved');
      assert.strictEqual(await badgeBecomes(0), 0);
      assert.strictEqual(await toWorker(page, { value: [2 ** 40] }),
                         'resolved');
      assert.strictEqual(await badgeBecomes(2147483647), 2147483647);
    } finally {
      page.close();
      server.close();
    }
  },
};

app.whenReady().then(async () => {
  window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
        'file://' + path.join(__dirname, 'pages', 'badge.html'), {});
  });
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
