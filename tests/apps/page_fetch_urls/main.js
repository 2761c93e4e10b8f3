// A page served from a loopback server fetches URLs written with raw
// spaces, relative and whole: each reaches the server percent-encoded, as
// URLs are parsed. Prints what the page got, a line a fetch, and exits 1
// when a line differs.
const http = require('http');
const { app, WebPageWindow } = require('vireo');

const kPage = `<!doctype html>
<script>
window.results = [];
window.run = async (urls) => {
  for (const url of urls) {
    try {
      const response = await fetch(url);
      results.push(\`\${response.status} \${await response.text()}\`);
    } catch (error) {
      results.push(\`\${error.name}: \${error.message}\`);
    }
  }
};
</script>`;

// The page, and for every other path the target the request named.
const server = http.createServer((request, response) => {
  const page = request.url === '/page.html';
  response.writeHead(200, { 'Content-Type': page ? 'text/html' : 'text/plain' });
  response.end(page ? kPage : request.url);
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const frame = window.webContents.mainFrame;
  const urls = ['a b.txt', ` ${origin}/c d/e\t.txt?f g#h i `,
    `${origin}/"q"<r>`];
  await frame.runScriptInWindow(`run(${JSON.stringify(urls)})`);
  let results = [];
  while (results.length < urls.length) {
    results = await frame.runScriptInWindow('results');
    await new Promise((resolve) => setImmediate(resolve));
  }
  const expected = ['200 /a%20b.txt', '200 /c%20d/e.txt?f%20g',
    '200 /%22q%22%3Cr%3E'];
  results.forEach((line) => console.log(line));
  window.destroy();
  server.close();
  if (JSON.stringify(results) !== JSON.stringify(expected)) {
    process.stderr.write(`expected ${JSON.stringify(expected)}\n`);
    process.exit(1);
  }
  app.quit();
});
