// Pages of two plain-HTTP origins, both mapped to a loopback server by the
// host rules: the one the secure-origin allow-list names is a secure context
// in its renderer, the other is not. Prints "failed: <what>" and exits 1
// when a check fails.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const port = Number(process.env.VIREO_TEST_PORT);
const server = http.createServer((request, response) => {
  response.setHeader('Content-Type', 'text/html');
  response.end('<title>page</title>');
});

async function secureContextOf(window, url) {
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window.webContents.mainFrame.runScriptInWindow(
    '[origin, isSecureContext]');
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const failures = [];
  const cases = [
    [`http://dev.test:${port}/`, [`http://dev.test:${port}`, true]],
    [`http://other.test:${port}/`, [`http://other.test:${port}`, false]],
  ];
  for (const [url, expected] of cases) {
    // A window each, so each page has a renderer of its own.
    const window = new WebPageWindow({ show: false });
    try {
      const seen = await secureContextOf(window, url);
      if (JSON.stringify(seen) !== JSON.stringify(expected)) {
        failures.push(`${url}: ${JSON.stringify(seen)}`);
      }
    } catch (error) {
      failures.push(`${url}: threw ${error.message}`);
    }
    window.destroy();
  }
  server.close();
  if (failures.length) {
    console.error(`failed: ${failures.join(' | ')}`);
    process.exit(1);
  }
  app.quit();
});
