// The benchmark's server, run by the executable in its Node mode: a page
// of 200 external scripts, the scripts, small answers and one 64 MiB body
// on 127.0.0.1; prints its port, then serves until its standard input
// closes.
const http = require('http');

const kScripts = 200;
const kLargeBytes = 64 * 1024 * 1024;
const piece = Buffer.alloc(1024 * 1024, 'x');
const page = Array.from({ length: kScripts },
  (_, i) => `<script src="/s${i}.js"></script>`).join('\n');

const server = http.createServer((req, res) => {
  if (req.url.startsWith('/page')) {
    res.setHeader('Content-Type', 'text/html');
    res.setHeader('Cache-Control', 'no-store');
    res.end(page);
    return;
  }
  if (req.url.endsWith('.js')) {
    res.setHeader('Content-Type', 'application/javascript');
    res.setHeader('Cache-Control', 'no-store');
    res.end('window.count = (window.count || 0) + 1;');
    return;
  }
  if (req.url !== '/large') {
    res.setHeader('Content-Length', 2);
    res.end('ok');
    return;
  }
  res.setHeader('Content-Length', kLargeBytes);
  let left = kLargeBytes / piece.length;
  const write = () => {
    while (left > 0) {
      left--;
      if (!res.write(piece)) {
        res.once('drain', write);
        return;
      }
    }
    res.end();
  };
  write();
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
