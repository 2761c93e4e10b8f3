// Page loads from a loopback server that asks for Basic authentication:
// each challenge emits the page's login event, and the listener's answer
// (credentials, a cancel, or none) goes back to the load. Each failed check
// prints "failed: <name>: <why>"; the app then exits 1.
const assert = require('assert');
const http = require('http');
const { app, webContents } = require('vireo');
const { WebContents } = webContents;

const basic = (user, password) =>
  `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;

// Lets "user" with "secret" in; asks under the realm its path names.
const seen = [];
const server = http.createServer((request, response) => {
  seen.push(`${request.url} ${request.headers.authorization ?? '-'}`);
  response.setHeader('Content-Type', 'text/html');
  if (request.headers.authorization === basic('user', 'secret')) {
    response.end('<title>welcome</title>');
    return;
  }
  response.writeHead(401, {
    'WWW-Authenticate': `Basic realm="${request.url.slice(1)}"`,
  });
  response.end('<title>denied</title>');
});

// The load's HTTP status and error code (0 when it committed).
function load(contents, url) {
  return new Promise((resolve) => {
    let error = 0;
    let status = 0;
    const onFail = (event, code) => { error = code; };
    const onNavigate = (event, navigated, code) => { status = code; };
    contents.on('did-fail-load', onFail);
    contents.on('did-navigate', onNavigate);
    contents.once('did-stop-loading', () => {
      contents.removeListener('did-fail-load', onFail);
      contents.removeListener('did-navigate', onNavigate);
      resolve({ status, error });
    });
    contents.loadPage(url, {});
  });
}

let page;
let base;
const logins = [];
// How the page's listener answers each realm.
const answers = {
  right: (callback) => callback('user', 'secret'),
  one: (callback) => callback('user'),
  twice: (callback) => { callback('user'); callback('user', 'secret'); },
};
function onLogin(event, details, authInfo, callback) {
  logins.push({ details, authInfo });
  const answer = answers[authInfo.realm];
  if (!answer) return;
  event.preventDefault();
  answer(callback);
}

const checks = {
  async 'the given credentials load the page'() {
    seen.length = 0;
    logins.length = 0;
    const outcome = await load(page, `${base}/right`);
    assert.deepStrictEqual(outcome, { status: 200, error: 0 });
    assert.deepStrictEqual(seen,
      ['/right -', `/right ${basic('user', 'secret')}`]);
    assert.strictEqual(logins.length, 1);
    const { details, authInfo } = logins[0];
    assert.deepStrictEqual(Object.keys(details), ['url', 'pid', 'isMainFrame',
      'isRequestForNavigation', 'firstAuthAttempt', 'responseHeaders']);
    assert.strictEqual(details.url, `${base}/right`);
    assert.ok(Number.isInteger(details.pid), String(details.pid));
    assert.strictEqual(details.isMainFrame, true);
    assert.strictEqual(details.isRequestForNavigation, true);
    assert.strictEqual(details.firstAuthAttempt, true);
    assert.deepStrictEqual(details.responseHeaders['www-authenticate'],
      ['Basic realm="right"']);
    assert.deepStrictEqual(authInfo, { isProxy: false, scheme: 'basic',
      host: '127.0.0.1', port: server.address().port, realm: 'right' });
  },
  async 'a cancel, an unprevented event and a second answer give the 401 page'() {
    for (const realm of ['one', 'ignored', 'twice']) {
      seen.length = 0;
      logins.length = 0;
      const outcome = await load(page, `${base}/${realm}`);
      assert.deepStrictEqual(outcome, { status: 401, error: 0 }, realm);
      assert.deepStrictEqual(seen, [`/${realm} -`], realm);
      assert.strictEqual(logins.length, 1, realm);
    }
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  page = new WebContents({});
  page.on('login', onLogin);
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.error(`failed: ${name}: ${error.message}`);
    }
  }
  server.close();
  if (failed) process.exit(1);
  app.quit();
});
