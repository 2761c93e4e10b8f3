// A file handler serves a folder under a standard scheme by joining the
// path of the request's URL to the folder, as applications write one. Pages fetch and
// load every spelling of a climb out of the folder (dot segments plain and
// percent-encoded in any case, backslashes, relative references): each
// reaches the handler canonical and stays inside, and a loopback http
// server sees the same paths resolved. Prints each failed check and exits 1
// when any failed.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, protocol, session, WebPageWindow } = require('vireo');

const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};

protocol.registerSchemesAsPrivileged([{
  scheme: 'app',
  privileges: { standard: true, secure: true, supportFetchAPI: true,
    corsEnabled: true },
}]);

// root/site is served; root/secret.* lies beside it, site/secret.* inside.
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'protocol-folder-'));
const site = path.join(root, 'site');
fs.mkdirSync(path.join(site, 'dir'), { recursive: true });
for (const [where, text] of [[root, 'outside'], [site, 'inside']]) {
  fs.writeFileSync(path.join(where, 'secret.txt'), text);
  fs.writeFileSync(path.join(where, 'secret.html'),
    `<title>${text}</title><p>${text}</p>`);
}
const kPage = `<!doctype html>
<script>
window.results = null;
window.run = async (urls) => {
  const lines = [];
  for (const url of urls) {
    try {
      const response = await fetch(url);
      lines.push(\`\${response.status} \${await response.text()}\`);
    } catch (error) {
      lines.push(\`\${error.name}: \${error.message}\`);
    }
  }
  results = lines;
};
</script>`;
fs.writeFileSync(path.join(site, 'dir', 'index.html'), kPage);

// Every spelling of "one folder up" a page or a user may write.
const kClimbs = ['..', '%2e%2e', '%2E%2E', '.%2e', '%2E.', 'x/../..',
  'x\\..\\..'];
const absolute = (name) => kClimbs.flatMap((up) => [
  `app://bundle/dir/${up}/../${name}`,
  `app://bundle/${up}/${name}`,
]).concat([`app://bundle\\..\\${name}`, `app://bundle/dir\\..\\..\\${name}`]);
const relative = (name) => kClimbs.map((up) => `${up}/../${name}`)
  .concat([`..\\..\\${name}`, `/../${name}`]);

const seen = [];
const tick = () => new Promise((resolve) => setImmediate(resolve));

async function fetchAll(window, urls) {
  const frame = window.webContents.mainFrame;
  await frame.runScriptInWindow(`run(${JSON.stringify(urls)})`);
  let results = null;
  while (!results) {
    results = await frame.runScriptInWindow('results');
    await tick();
  }
  await frame.runScriptInWindow('results = null');
  return results;
}

function load(window, url) {
  return new Promise((resolve) => {
    window.webContents.once('did-stop-loading', resolve);
    window.webContents.loadPage(url, {});
  });
}

async function throughHandler(window) {
  await load(window, 'app://bundle/dir/index.html');
  const urls = absolute('secret.txt').concat(relative('secret.txt'));
  const results = await fetchAll(window, urls);
  urls.forEach((url, i) => check(`fetch ${url}`, results[i] === '200 inside',
    results[i]));

  for (const url of absolute('secret.html')) {
    await load(window, url);
    const text = await window.webContents.mainFrame.runScriptInWindow(
      'document.body ? document.body.textContent : ""');
    check(`loadPage ${url}`, text === 'inside', text);
    check(`loadPage ${url} commits canonical`,
      window.webContents.getURL() === 'app://bundle/secret.html',
      window.webContents.getURL());
  }
  for (const url of seen) {
    check(`handler saw ${url}`, /^app:\/\/bundle\/[^\\]*$/.test(url) &&
      !/\/\.|%2e/i.test(url));
  }
}

async function throughHttp(window) {
  const server = http.createServer((request, response) => {
    const page = request.url === '/dir/index.html';
    response.writeHead(200,
      { 'Content-Type': page ? 'text/html' : 'text/plain' });
    response.end(page ? kPage : request.url);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  await load(window, `${origin}/dir/index.html`);
  const urls = kClimbs.map((up) => `${origin}/dir/${up}/../secret.txt`)
    .concat(relative('secret.txt'));
  const results = await fetchAll(window, urls);
  urls.forEach((url, i) => check(`http ${url}`,
    results[i] === '200 /secret.txt', results[i]));
  server.close();
}

async function main() {
  session.fromPartition('').protocol.registerFileProtocol('app',
    (request, answer) => {
      seen.push(request.url);
      // The path as the URL holds it, read by no parser of the handler's.
      const [target] = request.url.slice('app://bundle'.length).split(/[?#]/);
      answer({ path: path.join(site, decodeURI(target)) });
    });
  const window = new WebPageWindow({ show: false });
  await throughHandler(window);
  await throughHttp(window);
  window.destroy();
  fs.rmSync(root, { recursive: true, force: true });
  failures.forEach((failure) => console.log(failure));
  if (failures.length > 0) process.exit(1);
  app.quit();
}

app.whenReady().then(main).catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
