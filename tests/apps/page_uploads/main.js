// A page's fetch uploading a ReadableStream (duplex 'half'), seen by a
// loopback server: each chunk reaches the server while the stream is still
// open (the page waits for the server to have the first before it gives
// the second), in chunked transfer coding; without `duplex` the fetch is a
// TypeError; a stream that errors, or gives a chunk that is no
// Uint8Array, fails the fetch and aborts the upload; alike from the page
// and from a dedicated worker. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const http = require('http');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// What each upload brought, by its name: its chunks so far, whether it
// ended or was cut off, and who waits for its next chunk.
const uploads = {};
const uploadOf = (name) => (uploads[name] ??= { chunks: [], ended: false,
  aborted: false, waiting: [] });

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://host');
  const name = url.searchParams.get('name');
  if (url.pathname === '/up') {
    const upload = uploadOf(name);
    upload.encoding = request.headers['transfer-encoding'] || '';
    request.on('data', (chunk) => {
      upload.chunks.push(chunk.toString());
      for (const wake of upload.waiting.splice(0)) wake();
    });
    request.on('end', () => {
      upload.ended = true;
      response.setHeader('Content-Type', 'application/json');
      response.end(JSON.stringify(upload.chunks.join('')));
    });
    request.on('aborted', () => { upload.aborted = true; });
    request.on('close', () => {
      if (!upload.ended) upload.aborted = true;
      for (const wake of upload.waiting.splice(0)) wake();
    });
    return;
  }
  if (url.pathname === '/has') {
    // Answers once the upload has the number of chunks asked for.
    const upload = uploadOf(name);
    const count = Number(url.searchParams.get('count'));
    const answer = () => {
      if (upload.chunks.length < count) {
        upload.waiting.push(answer);
        return;
      }
      response.end(String(upload.chunks.length));
    };
    answer();
    return;
  }
  response.setHeader('Content-Type', 'text/html');
  response.end('<p>uploads</p>');
});

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  try {
    await new Promise((resolve) => {
      contents.once('did-finish-load', resolve);
      contents.loadPage(`http://127.0.0.1:${port}/`, {});
    });
    // The same uploads from the page and from a dedicated worker.
    const checks = `(async (tag, at) => {
      const bytes = (text) => new TextEncoder().encode(text);
      const outcome = (promise) => promise.then((r) => r.json(),
        (error) => error.name);
      // Gives 'first', and 'second' only once the server holds 'first'.
      const paced = new ReadableStream({
        async pull(controller) {
          if (!this.sent) {
            this.sent = true;
            controller.enqueue(bytes('first '));
            return;
          }
          const seen = await (await fetch(
            at + '/has?name=' + tag + 'paced&count=1')).text();
          controller.enqueue(bytes('second after ' + seen));
          controller.close();
        },
      });
      const failing = new ReadableStream({
        async pull(controller) {
          if (this.sent) {
            await fetch(at + '/has?name=' + tag + 'failing&count=1');
            controller.error(new Error('broken'));
            return;
          }
          this.sent = true;
          controller.enqueue(bytes('part'));
        },
      });
      const wrongChunk = new ReadableStream({
        start(controller) { controller.enqueue('text, not bytes'); },
      });
      const post = (name, body, extra = { duplex: 'half' }) =>
        fetch(at + '/up?name=' + tag + name,
          { method: 'POST', body, ...extra });
      return [
        await outcome(post('paced', paced)),
        await outcome(post('no duplex', new ReadableStream(), {})),
        await outcome(post('failing', failing)),
        await outcome(post('wrong chunk', wrongChunk)),
        await outcome(post('bytes', bytes('whole'))),
      ];
    })`;
    const at = `http://127.0.0.1:${port}`;
    const results = await contents.mainFrame.runScriptInWindow(
      `(${checks})('', '${at}')`);
    const fromWorker = await contents.mainFrame.runScriptInWindow(`new Promise(
      (resolve) => {
        const worker = new Worker(URL.createObjectURL(new Blob([
          '(' + ${JSON.stringify(checks)} + ")('worker ', '${at}')" +
          '.then((results) => postMessage(results))'],
          { type: 'text/javascript' })));
        worker.onmessage = (event) => resolve(event.data);
      })`);
    for (const [tag, seen] of [['', results], ['worker ', fromWorker]]) {
      expect(`${tag}fetch results`, seen, ['first second after 1',
        'TypeError', 'TypeError', 'TypeError', 'whole']);
      const paced = uploads[`${tag}paced`] || {};
      expect(`${tag}paced upload`, [paced.chunks, paced.encoding,
        paced.ended], [['first ', 'second after 1'], 'chunked', true]);
      expect(`${tag}no duplex sent nothing`, uploads[`${tag}no duplex`],
        undefined);
      for (let i = 0; i < 200 && !(uploads[`${tag}failing`] || {}).aborted;
        i++) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      const failing = uploads[`${tag}failing`] || {};
      expect(`${tag}failing upload`, [failing.chunks, failing.ended,
        failing.aborted], [['part'], false, true]);
    }
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  window.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
