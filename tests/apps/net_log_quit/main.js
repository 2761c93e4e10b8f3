// A network log the app quits with: started and running, or its start
// still pending. The file named by NET_LOG_FILE must be a whole log
// afterwards; NET_LOG_CASE is "running" or "pending". Prints how the start
// settled: a start pending at quit settles before the app ends.
const http = require('http');
const { app, net, session } = require('vireo');

const file = process.env.NET_LOG_FILE;
const server = http.createServer((req, res) => res.end('plain'));

app.whenReady().then(async () => {
  const log = session.fromPartition('logged').netLog;
  if (process.env.NET_LOG_CASE === 'pending') {
    log.startLogging(file).then(() => console.log('start resolved'),
      (error) => console.log(`start rejected: ${error.message}`));
    app.quit();
    return;
  }
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  await log.startLogging(file, { captureMode: 'everything' });
  await new Promise((resolve) => {
    const loader = net.createUrlLoader({
      url: `http://127.0.0.1:${server.address().port}/`,
      session: session.fromPartition('logged') });
    loader.on('data', (event, chunk, resume) => resume());
    loader.on('complete', resolve);
    loader.on('error', resolve);
  });
  server.close();
  console.log('quitting while logging');
  app.quit();
});
