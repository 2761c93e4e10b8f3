// The benchmark's server, run by the executable in its Node mode: a 1 MiB
// resource that may be kept for an hour, on 127.0.0.1; prints its port,
// then serves until its standard input closes.
const http = require('http');

const body = Buffer.alloc(1024 * 1024, 'c');

const server = http.createServer((req, res) => {
  res.setHeader('Content-Length', body.length);
  res.setHeader('Cache-Control', 'max-age=3600');
  res.end(body);
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
