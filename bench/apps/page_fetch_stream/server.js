// The benchmark's server, run by the executable in its Node mode: a page and
// a 64 MiB body on 127.0.0.1; prints its port, then serves until its
// standard input closes.
const http = require('http');

const kLargeBytes = 64 * 1024 * 1024;
const piece = Buffer.alloc(1024 * 1024, 'x');

const server = http.createServer((req, res) => {
  if (req.url !== '/large') {
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><title>bench</title>');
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
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
