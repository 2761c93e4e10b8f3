// The benchmark's server, in a script-runtime process of its own: "/prime"
// sets the 20 cookies, "/cookies" answers with one more that changes each
// time and "/plain" with none. Prints its port; ends when stdin closes.
const http = require('http');

let count = 0;
const server = http.createServer((req, res) => {
  if (req.url === '/prime') {
    res.setHeader('Set-Cookie', Array.from({ length: 20 },
      (_, i) => `c${i}=value-${i}-${'x'.repeat(20)}; Max-Age=3600; Path=/`));
  } else if (req.url === '/cookies') {
    res.setHeader('Set-Cookie', `hit=${++count}; Max-Age=3600; Path=/`);
  }
  res.end('ok');
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
