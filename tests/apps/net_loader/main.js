// The net module's URL loader from a main script and from a utility child,
// against a server this script starts on 127.0.0.1 (an OS-chosen port).
// Run with --host-rules="MAP gone.test ~NOTFOUND" and the proxy variables
// cleared, so that nothing leaves the machine. Prints each failed check and
// exits 1 when any failed.
const { app, net, session, utilityProcess } = require('vireo');
const fs = require('fs');
const http = require('http');
const https = require('https');
const net_ = require('net');
const zlib = require('zlib');
const os = require('os');
const path = require('path');

const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const thrown = (fn) => {
  try { fn(); } catch (e) { return `${e.name}:${e.message.length}:${e.message}`; }
  return 'none';
};
const turn = () => new Promise((resolve) => setImmediate(resolve));

// What the server saw, per path, in arrival order.
const seen = [];
let onResetData = null;
const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (chunk) => {
    chunks.push(chunk);
    if (req.url === '/reset') {
      req.socket.destroy();
      onResetData?.();
    }
  });
  req.on('end', () => {
    const record = { method: req.method, url: req.url, headers: req.headers,
      body: Buffer.concat(chunks) };
    seen.push(record);
    const route = routes[req.url.split('?')[0]] ?? routes['/echo'];
    route(req, res, record);
  });
});
const routes = {
  '/echo': (req, res, record) => {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify({ method: record.method, headers: record.headers,
      body: record.body.toString('latin1') }));
  },
  '/chunks': (req, res) => {
    res.setHeader('X-Test', 'a');
    const parts = ['one,', 'two,', 'three'];
    const next = () => {
      if (!parts.length) return res.end();
      res.write(parts.shift());
      setTimeout(next, 10);
    };
    next();
  },
  '/big': (req, res) => res.end(Buffer.alloc(300 * 1024, 'b')),
  '/missing': (req, res) => { res.statusCode = 404; res.end('nope'); },
  // `/hop?n=K&code=C`: K redirects with status C, then the echo; `to`
  // leads the last one elsewhere.
  '/hop': (req, res) => {
    const url = new URL(req.url, base);
    const n = Number(url.searchParams.get('n'));
    if (n === 0) return routes['/echo'](req, res, seen.at(-1));
    url.searchParams.set('n', n - 1);
    const to = url.searchParams.get('to');
    res.statusCode = Number(url.searchParams.get('code') ?? 302);
    res.setHeader('Location', n === 1 && to ? to : url.pathname + url.search);
    res.end();
  },
  '/gzip': (req, res) => {
    res.setHeader('Content-Encoding', 'gzip');
    res.end(zlib.gzipSync('packed with gzip'));
  },
  '/br': (req, res) => {
    res.setHeader('Content-Encoding', 'br');
    res.end(zlib.brotliCompressSync('packed with brotli'));
  },
  '/auth': (req, res) => {
    const expected = `Basic ${Buffer.from('user:secret').toString('base64')}`;
    if (req.headers.authorization === expected) return res.end('welcome');
    const realm = new URL(req.url, base).searchParams.get('realm') ?? 'vault';
    res.statusCode = 401;
    res.setHeader('WWW-Authenticate', `Basic realm="${realm}"`);
    res.end('who');
  },
  // Drops the connection once the first bytes of the body came.
  '/reset': () => {},
  // A 307 after the whole body, which the network must send again.
  '/again': (req, res) => {
    res.statusCode = 307;
    res.setHeader('Location', '/echo');
    res.end();
  },
  // Writes until the client goes, and notes that it went.
  '/endless': (req, res) => {
    const timer = setInterval(() => res.write('x'.repeat(1024)), 5);
    res.on('close', () => {
      clearInterval(timer);
      endlessClosed = true;
    });
  },
};
let endlessClosed = false;
let base = '';

// Runs one loader to its end, resuming each piece a turn later; `hooks`
// may add listeners first. Resolves with what the loader reported.
function run(options, hooks = {}) {
  return new Promise((resolve) => {
    const got = { events: [], body: [], overlap: false, resumed: 0 };
    let waiting = false;
    const loader = net.createUrlLoader(options);
    const end = () => {
      got.body = Buffer.concat(got.body);
      resolve(got);
    };
    loader.on('response-started', (event, url, head) => {
      got.events.push('response-started');
      got.url = url;
      got.head = head;
    });
    loader.on('redirect', (event, info) => got.events.push(`redirect ${info.statusCode}`));
    loader.on('data', (event, chunk, resume) => {
      got.events.push('data');
      if (waiting) got.overlap = true;
      waiting = true;
      got.body.push(Buffer.from(chunk));
      setImmediate(() => {
        waiting = false;
        got.resumed++;
        resume();
        // A second call does nothing.
        resume();
      });
    });
    loader.on('complete', () => { got.events.push('complete'); end(); });
    loader.on('error', (event, error) => {
      got.events.push('error');
      got.error = error;
      end();
    });
    hooks.start?.(loader, got, end);
  });
}

const checks = {
  // The three errors that stop the call, and options that are ignored.
  async options() {
    const before = seen.length;
    const cases = [
      ['non-object', 5, 'TypeError:21:Expected a dictionary'],
      ['no-url', {}, 'TypeError:11:Invalid URL'],
      ['bad-url', { url: 'not a url' }, 'TypeError:11:Invalid URL'],
      ['spaced-header', { url: `${base}/echo`, extraHeaders: { 'a b': 'x' } },
        'TypeError:28:Invalid header name or value'],
      ['header-value-line', { url: `${base}/echo`,
        extraHeaders: { ok: 'x', bad: 'a\nb' } },
      'TypeError:28:Invalid header name or value'],
    ];
    for (const [name, options, expected] of cases) {
      const error = thrown(() => net.createUrlLoader(options));
      check(`throws ${name}`, error === expected, error);
    }
    await turn();
    check('throwing sends nothing', seen.length === before);
    const loader = net.createUrlLoader({ url: `${base}/echo` });
    loader.on('error', () => {});
    check('emitter', loader instanceof require('events').EventEmitter);
    const wrongReceiver = thrown(() => loader.cancel.call({}));
    check('cancel receiver', wrongReceiver.startsWith('TypeError'), wrongReceiver);
    loader.cancel();

    // Inherited options count; a numeric header value drops every header;
    // a string body sends none.
    const proto = { method: 'PUT', extraHeaders: { 'X-One': '1', 'X-Two': 'b' } };
    let got = await run(Object.assign(Object.create(proto),
      { url: `${base}/echo`, body: new Uint8Array([0, 1, 2, 255]) }));
    let echo = JSON.parse(got.body.toString());
    check('method', echo.method === 'PUT', echo.method);
    check('headers', echo.headers['x-one'] === '1' &&
      echo.headers['x-two'] === 'b', JSON.stringify(echo.headers));
    check('bytes body', echo.body === '\x00\x01\x02\xff',
      JSON.stringify(echo.body));
    got = await run({ url: `${base}/echo`, method: 'POST', body: 'text',
      extraHeaders: { 'X-Num': 1, 'X-Text': 't' } });
    echo = JSON.parse(got.body.toString());
    check('numeric header drops all', !('x-num' in echo.headers) &&
      !('x-text' in echo.headers), JSON.stringify(echo.headers));
    check('string body sends none', echo.body === '', echo.body);

    // What the server sees of the referrer, origin and cache options.
    const heard = [
      // Another origin's server hears what the policy leaves.
      ['referrer', { referrer: 'http://r.test/page#part' },
        { referer: 'http://r.test/' }],
      ['whole referrer', { referrer: 'http://r.test/page#part',
        referrerPolicy: 'unsafe-url' }, { referer: 'http://r.test/page' }],
      ['no referrer', { referrer: 'http://r.test/page',
        referrerPolicy: 'no-referrer' }, { referer: undefined }],
      ['origin of a post', { method: 'POST', origin: 'http://o.test:81/p' },
        { origin: 'http://o.test:81' }],
      ['origin of a get', { origin: 'http://o.test:81/p' }, { origin: undefined }],
      ['reload', { cache: 'reload' },
        { pragma: 'no-cache', 'cache-control': 'no-cache' }],
      ['no-store', { cache: 'no-store' },
        { pragma: 'no-cache', 'cache-control': 'no-cache' }],
      ['no-cache', { cache: 'no-cache' },
        { pragma: undefined, 'cache-control': 'max-age=0' }],
      ['default', {}, { pragma: undefined, 'cache-control': undefined }],
      ['bytes body has no type', { method: 'POST', body: new Uint8Array([1]) },
        { 'content-type': undefined }],
    ];
    for (const [name, options, expected] of heard) {
      got = await run({ url: `${base}/echo`, ...options });
      echo = JSON.parse(got.body.toString());
      const wrong = Object.entries(expected)
        .filter(([header, value]) => echo.headers[header] !== value);
      check(`server sees ${name}`, wrong.length === 0,
        JSON.stringify(echo.headers));
    }
  },

  // How each option lands in the request record and its load options.
  async records() {
    const controls = process._linkedBinding('net_test');
    const url = `${base}/echo`;
    const defaults = { loadOptions: 34, loadFlags: 0, credentialsMode: 2,
      mode: 1, destination: 0, priority: 1, priorityIncremental: false,
      referrerPolicy: 1, referrer: '', initiator: '', siteForCookies: `${url}`,
      body: 'none' };
    const cases = [
      ['defaults', {}, {}],
      ['credentials', { credentials: 'omit' }, { loadOptions: 2, credentialsMode: 0 }],
      ['credentials unknown', { credentials: 'some' }, {}],
      ['session cookies', { useSessionCookies: true }, { loadOptions: 2 }],
      ['bypass', { bypassCustomProtocolHandlers: true },
        { loadOptions: 0x40000022 }],
      ['no-cache', { cache: 'no-cache' }, { loadFlags: 1 }],
      ['reload', { cache: 'reload' }, { loadFlags: 2 }],
      ['force-cache', { cache: 'force-cache' }, { loadFlags: 4 }],
      ['no-store', { cache: 'no-store' }, { loadFlags: 16 }],
      ['only-if-cached', { cache: 'only-if-cached' }, { loadFlags: 12 }],
      ['cache unknown', { cache: 'often' }, {}],
      ['referrer policy', { referrerPolicy: 'No-Referrer' }, { referrerPolicy: 7 }],
      ['referrer policy unknown', { referrerPolicy: 'some' }, {}],
      ['referrer', { referrer: 'http://r.test/page' },
        { referrer: 'http://r.test/page' }],
      ['origin', { origin: 'http://o.test:81/path' }, { initiator: 'http://o.test:81' }],
      ['tables', { mode: 'cors', destination: 'script', priority: 'highest',
        priorityIncremental: true },
      { mode: 2, destination: 13, priority: 5, priorityIncremental: true }],
      ['user activation', { hasUserActivation: true }, { hasUserActivation: true }],
      ['bytes body', { method: 'POST', body: new Uint8Array(3) }, { body: 'bytes' }],
      ['function body', { method: 'POST', body: (source) => source.done() },
        { body: 'chunked' }],
      ['string body', { method: 'POST', body: 'text' }, {}],
    ];
    for (const [name, options, changes] of cases) {
      net.createUrlLoader({ url, ...options }).on('error', () => {});
      const record = controls.lastUrlLoaderRequest();
      const expected = { ...defaults, ...changes };
      const differ = Object.keys({ ...expected, ...record })
        .filter((key) => record[key] !== expected[key]);
      check(`record ${name}`, differ.length === 0,
        differ.map((key) => `${key}=${record[key]}`).join(' '));
    }
  },

  // Pieces arrive one at a time, each only after the last resume.
  async streaming() {
    let got = await run({ url: `${base}/chunks` });
    check('chunks events', got.events[0] === 'response-started' &&
      got.events.at(-1) === 'complete' &&
      got.events.slice(1, -1).every((e) => e === 'data'), got.events.join());
    check('chunks url', got.url === `${base}/chunks`, got.url);
    check('chunks head', got.head.statusCode === 200 &&
      got.head.statusMessage === 'OK' && got.head.httpVersion === '1.1' &&
      JSON.stringify(got.head.headers['x-test']) === '["a"]',
    JSON.stringify(got.head));
    check('chunks raw headers', got.head.rawHeaders.some(
      (line) => line.key === 'X-Test' && line.value === 'a'),
    JSON.stringify(got.head.rawHeaders));
    check('chunks body', got.body.toString() === 'one,two,three',
      got.body.toString());
    check('chunks never overlap', !got.overlap);

    got = await run({ url: `${base}/big` });
    check('big body', got.body.length === 300 * 1024 &&
      got.body.every((b) => b === 0x62), got.body.length);
    check('big in pieces', got.events.filter((e) => e === 'data').length > 1 &&
      !got.overlap, got.events.join());

    got = await run({ url: `${base}/missing` });
    check('404 is a response', got.head?.statusCode === 404 &&
      got.body.toString() === 'nope' && got.events.at(-1) === 'complete',
    got.events.join());
  },

  // Cancelled before the head or after the end: no event, no throw; a
  // cancelled loader is collected.
  async cancel() {
    const events = [];
    let loader = net.createUrlLoader({ url: `${base}/chunks` });
    for (const name of ['response-started', 'data', 'complete', 'error']) {
      loader.on(name, () => events.push(name));
    }
    loader.cancel();
    const weak = new WeakRef(loader);
    loader = null;
    for (let i = 0; i < 20; i++) await turn();
    check('cancel before head', events.length === 0, events.join());
    // No deref until the collections ran: it would keep the object for
    // the rest of its turn.
    for (let i = 0; i < 3; i++) {
      await turn();
      gc();
    }
    await turn();
    check('cancelled is collected', weak.deref() === undefined);

    const got = await run({ url: `${base}/echo` }, {
      start(l, g, end) { g.loader = l; },
    });
    check('cancel after complete', thrown(() => got.loader.cancel()) === 'none');
  },

  // One failure table; each ends with one error event naming its error.
  async failures() {
    const closed = http.createServer();
    await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const refused = `http://127.0.0.1:${closed.address().port}/`;
    await new Promise((resolve) => closed.close(resolve));
    const cases = [
      ['refused port', refused, 'net::ERR_CONNECTION_REFUSED'],
      ['unknown name', 'http://gone.test/', 'net::ERR_NAME_NOT_RESOLVED'],
      ['only from cache', `${base}/echo?cached`, 'net::ERR_CACHE_MISS'],
    ];
    for (const [name, url, expected] of cases) {
      const got = await run({ url, cache: 'only-if-cached' === name ? 'x' :
        name === 'only from cache' ? 'only-if-cached' : undefined });
      check(`failure ${name}`, got.error === expected &&
        got.events.join() === 'error', `${got.error} ${got.events}`);
    }
  },

  // Requests reach the browser context of their session or partition, and
  // that context's protocol handlers, unless bypassed; files load too.
  async contexts() {
    const partitioned = session.fromPartition('persist:x');
    partitioned.protocol.registerStringProtocol('px', (request, answer) => {
      answer({ data: `px ${request.url}`, mimeType: 'text/plain' });
    });
    session.fromPartition('').protocol.registerStringProtocol('app',
      (request, answer) => answer({ data: `app ${request.method}` }));
    const cases = [
      ['partition', { url: 'px://h/a', partition: 'persist:x' }, 'px px://h/a'],
      ['session', { url: 'px://h/b', session: partitioned }, 'px px://h/b'],
      ['default', { url: 'app://h/', method: 'POST' }, 'app POST'],
      ['default lacks px', { url: 'px://h/' }, 'net::ERR_UNKNOWN_URL_SCHEME'],
      ['bypass', { url: 'app://h/', bypassCustomProtocolHandlers: true },
        'net::ERR_UNKNOWN_URL_SCHEME'],
    ];
    for (const [name, options, expected] of cases) {
      const got = await run(options);
      const result = got.error ?? got.body.toString();
      check(`context ${name}`, result === expected, result);
    }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-net-'));
    const file = path.join(dir, 'f.txt');
    fs.writeFileSync(file, 'from file');
    const got = await run({ url: `file://${file}` });
    check('file url', got.body.toString() === 'from file', got.error);
    fs.rmSync(dir, { recursive: true, force: true });
  },

  // Redirects out of a session's protocol handler restart the request;
  // counted to 20, never into a file.
  async redirects() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-net-'));
    const file = path.join(dir, 'secret.txt');
    fs.writeFileSync(file, 'secret');
    const calls = [];
    session.fromPartition('').protocol.registerStringProtocol('rd',
      (request, answer) => {
        const url = new URL(request.url);
        calls.push(url.pathname);
        const hop = Number(url.pathname.split('/')[2]);
        const target = url.searchParams.get('to');
        const code = Number(url.searchParams.get('code') ?? 302);
        let location = null;
        if (target === 'file') location = `file://${file}`;
        else if (target === 'echo') location = `${base}/echo`;
        else if (hop < Number(url.searchParams.get('n'))) {
          location = `rd://h/hop/${hop + 1}${url.search}`;
        }
        if (location === null) answer({ data: `end ${hop} ${request.method}` });
        else answer({ statusCode: code, headers: { Location: location }, data: '' });
      });
    const body = new Uint8Array([104, 105]);
    const cases = [
      ['20 hops', { url: 'rd://h/hop/0?n=20' }, 'end 20 GET', 20],
      ['21 hops', { url: 'rd://h/hop/0?n=21' }, 'net::ERR_TOO_MANY_REDIRECTS', 20],
      ['into file', { url: 'rd://h/hop/0?to=file' }, 'net::ERR_UNSAFE_REDIRECT', 0],
      ['301 post', { url: 'rd://h/hop/0?to=echo&code=301', method: 'POST', body },
        'GET ', 1],
      ['307 post', { url: 'rd://h/hop/0?to=echo&code=307', method: 'POST', body },
        'POST hi', 1],
    ];
    for (const [name, options, expected, redirects] of cases) {
      const got = await run(options);
      let result = got.error ?? got.body.toString();
      if (result.startsWith('{')) {
        const echo = JSON.parse(result);
        result = `${echo.method} ${echo.body}`;
      }
      const seenRedirects = got.events.filter((e) => e.startsWith('redirect'));
      check(`redirect ${name}`, result === expected &&
        seenRedirects.length === redirects, `${result} ${got.events}`);
      if (got.error) {
        check(`redirect ${name} reads nothing`,
          !got.events.includes('data') &&
          !got.events.includes('response-started'), got.events.join());
      }
    }

    // Cancelled inside its listener: nothing follows, the target is never
    // asked.
    calls.length = 0;
    const events = [];
    const loader = net.createUrlLoader({ url: 'rd://h/hop/0?n=1' });
    for (const name of ['response-started', 'data', 'complete', 'error']) {
      loader.on(name, () => events.push(name));
    }
    loader.on('redirect', (event, info) => {
      events.push(`redirect ${info.url}`);
      loader.cancel();
    });
    for (let i = 0; i < 20; i++) await turn();
    check('cancel in redirect', events.join() ===
      'redirect rd://h/hop/1?n=1' && calls.join() === '/hop/0',
    `${events} ${calls}`);
    fs.rmSync(dir, { recursive: true, force: true });
  },

  // Redirects over HTTP: the loader follows them, with the engine's rules
  // for methods and bodies.
  async httpRedirects() {
    const body = new Uint8Array([104, 105]);
    const cases = [
      ['301 post', { url: `${base}/hop?n=1&code=301`, method: 'POST', body },
        'GET ', 1],
      ['307 post', { url: `${base}/hop?n=1&code=307`, method: 'POST', body },
        'POST hi', 1],
      ['20 hops', { url: `${base}/hop?n=20` }, 'GET ', 20],
      ['21 hops', { url: `${base}/hop?n=21` }, 'net::ERR_TOO_MANY_REDIRECTS', 20],
      ['into file', { url: `${base}/hop?n=1&to=${encodeURIComponent('file:///etc/hostname')}` },
        'net::ERR_UNSAFE_REDIRECT', 0],
      ['into app', { url: `${base}/hop?n=1&to=app://h/` }, 'app GET', 1],
    ];
    for (const [name, options, expected, redirects] of cases) {
      const got = await run(options);
      let result = got.error ?? got.body.toString();
      if (result.startsWith('{')) {
        const echo = JSON.parse(result);
        result = `${echo.method} ${echo.body}`;
      }
      const count = got.events.filter((e) => e.startsWith('redirect')).length;
      check(`http redirect ${name}`, result === expected && count === redirects,
        `${result} ${got.events}`);
    }
    const before = seen.length;
    const events = [];
    const loader = net.createUrlLoader({ url: `${base}/hop?n=2` });
    loader.on('redirect', () => { events.push('redirect'); loader.cancel(); });
    for (const name of ['response-started', 'data', 'complete', 'error']) {
      loader.on(name, () => events.push(name));
    }
    // A loaded machine may take a while to answer the first hop; once the
    // redirect came, nothing may follow it.
    for (let i = 0; i < 500 && !events.length; i++) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    for (let i = 0; i < 50; i++) await turn();
    check('http cancel in redirect', events.join() === 'redirect' &&
      seen.length === before + 1, `${events} ${seen.length - before}`);
  },

  // Bodies as the server gets them: bytes whole, function bodies chunk by
  // chunk; compressed answers decode.
  async uploads() {
    let got = await run({ url: `${base}/echo`, method: 'POST', body: async (source) => {
      await source.write(Buffer.from('one,'));
      await source.write(new Uint8Array(Buffer.from('two,')));
      await source.write(Buffer.from('three'));
      source.done();
    } });
    const echo = JSON.parse(got.body.toString() || '{}');
    check('chunked upload', echo.body === 'one,two,three' &&
      echo.headers?.['transfer-encoding'] === 'chunked', JSON.stringify(echo));

    // A reader that goes mid-body fails the write, then every later one.
    const settled = [];
    const track = (name, promise) => promise.then(() => settled.push(`${name} ok`),
      (e) => settled.push(`${name} ${e.message}`));
    const reset = new Promise((resolve) => { onResetData = resolve; });
    got = await run({ url: `${base}/reset`, method: 'POST', body: async (source) => {
      await track('first', source.write(Buffer.from('abc')));
      await reset;
      // The network hears of the reset only once it sends again.
      await track('cut', source.write(Buffer.alloc(4 << 20)));
      await track('later', source.write(Buffer.from('x')));
    } });
    // The writes settle on the network thread's word, which a busy machine
    // may hold back past many turns of this loop.
    for (let i = 0; i < 500 && settled.length < 3; i++) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    check('reset mid-upload', got.error !== undefined && settled.join() ===
      'first ok,cut Write failed, code: 9,later The upload body is already done.',
    `${got.error} ${settled}`);

    // A 307 after done asks for the body again: nothing comes, the request
    // fails (and the source logs why).
    got = await run({ url: `${base}/again`, method: 'POST', body: async (source) => {
      await source.write(Buffer.from('once'));
      source.done();
    } });
    check('307 after done', got.error !== undefined &&
      !got.events.includes('response-started'), `${got.error} ${got.events}`);

    // Progress of a bytes body, up to its size.
    const progress = [];
    await run({ url: `${base}/echo`, method: 'POST', body: new Uint8Array(300000) }, {
      start(loader) {
        loader.on('upload-progress', (event, position, total) => {
          progress.push([position, total]);
        });
      },
    });
    check('upload progress', progress.length > 0 &&
      JSON.stringify(progress.at(-1)) === '[300000,300000]', JSON.stringify(progress));

    for (const [route, text] of [['/gzip', 'packed with gzip'],
      ['/br', 'packed with brotli']]) {
      got = await run({ url: `${base}${route}` });
      check(`decodes ${route}`, got.body.toString() === text,
        got.error ?? got.body.toString());
    }
  },

  // Cancelled mid-body: nothing follows, and the server sees the close.
  async cancelMidBody() {
    endlessClosed = false;
    const events = [];
    const loader = net.createUrlLoader({ url: `${base}/endless` });
    await new Promise((resolve) => {
      loader.on('data', () => {
        events.push('data');
        loader.cancel();
        resolve();
      });
    });
    for (const name of ['complete', 'error']) loader.on(name, () => events.push(name));
    for (let i = 0; i < 200 && !endlessClosed; i++) await turn();
    check('cancel mid-body', events.join() === 'data' && endlessClosed,
      `${events} ${endlessClosed}`);
  },

  // A challenge asks the login listener; without one the 401 is the
  // response.
  async login() {
    // Unanswered first: credentials given later are kept for the realm.
    let got = await run({ url: `${base}/auth` });
    check('login unanswered', got.head?.statusCode === 401 &&
      got.body.toString() === 'who', got.error ?? got.head?.statusCode);
    let asked = null;
    got = await run({ url: `${base}/auth` }, {
      start(loader) {
        loader.on('login', (event, info, answer) => {
          asked = info;
          event.preventDefault();
          setImmediate(() => answer('user', 'secret'));
        });
      },
    });
    check('login answered', got.body.toString() === 'welcome' &&
      asked?.scheme === 'basic' && asked?.realm === 'vault' &&
      asked?.isProxy === false && asked?.host === '127.0.0.1',
    `${got.error ?? got.body} ${JSON.stringify(asked)}`);
  },

  // A raw server for the answers no HTTP server gives.
  async badAnswers() {
    const answers = {
      '/close': (socket) => socket.destroy(),
      '/garbage': (socket) => socket.end('this is not http\r\n\r\n'),
      '/truncated': (socket) => socket.end('HTTP/1.1 200 OK\r\n' +
        'Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nab'),
      '/short': (socket) => socket.end('HTTP/1.1 200 OK\r\n' +
        'Content-Length: 10\r\n\r\nabc'),
      '/huge': (socket) => socket.end('HTTP/1.1 200 OK\r\n' +
        `X-Big: ${'h'.repeat(200 * 1024)}\r\n\r\n`),
    };
    const raw = net_.createServer((socket) => {
      let request = '';
      socket.on('data', (data) => {
        request += data;
        if (!request.includes('\r\n\r\n')) return;
        answers[request.split(' ')[1]](socket);
      });
      socket.on('error', () => {});
    });
    await new Promise((resolve) => raw.listen(0, '127.0.0.1', resolve));
    const at = `http://127.0.0.1:${raw.address().port}`;
    const cases = [
      ['close without bytes', '/close', 'net::ERR_EMPTY_RESPONSE'],
      ['garbage', '/garbage', 'net::ERR_INVALID_HTTP_RESPONSE'],
      ['truncated chunks', '/truncated', 'net::ERR_INCOMPLETE_CHUNKED_ENCODING'],
      ['short content length', '/short', 'net::ERR_CONTENT_LENGTH_MISMATCH'],
      ['oversized head', '/huge', 'net::ERR_RESPONSE_HEADERS_TOO_BIG'],
    ];
    for (const [name, route, expected] of cases) {
      const got = await run({ url: `${at}${route}` });
      check(`failure ${name}`, got.error === expected, `${got.error} ${got.events}`);
    }
    raw.close();
  },

  // TLS: only certificates of trusted roots verify, each failure named.
  async tls() {
    const controls = process._linkedBinding('certificate_test');
    const root = controls.createCertificate({ commonName: 'Loader Root', authority: true });
    controls.addTrustedRoot(root.certificate);
    const day = 24 * 3600 * 1000;
    const signed = (options) => controls.createCertificate({ ...options, issuer: root });
    const cases = [
      ['trusted', signed({ dnsNames: ['a.test'] }), 'a.test', 'secure'],
      ['self-signed', controls.createCertificate({ dnsNames: ['a.test'] }), 'a.test',
        'net::ERR_CERT_AUTHORITY_INVALID'],
      ['wrong name', signed({ dnsNames: ['a.test'] }), 'b.test',
        'net::ERR_CERT_COMMON_NAME_INVALID'],
      ['expired', signed({ dnsNames: ['a.test'], notBefore: Date.now() - 10 * day,
        notAfter: new Date(Date.now() - day) }), 'a.test', 'net::ERR_CERT_DATE_INVALID'],
    ];
    for (const [name, cert, host, expected] of cases) {
      let served = 0;
      const server = https.createServer({ cert: cert.certificate, key: cert.key },
        (req, res) => { served++; res.end('secure'); });
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
      const got = await run({ url: `https://${host}:${server.address().port}/` });
      const result = got.error ?? got.body.toString();
      check(`tls ${name}`, result === expected &&
        served === (expected === 'secure' ? 1 : 0), `${result} ${served}`);
      server.close();
    }
    controls.clearTrustedRoots();
  },

  // Over HTTP/2 each request's priority becomes its stream's weight.
  async 'http2 priority'() {
    const controls = process._linkedBinding('certificate_test');
    const root = controls.createCertificate({ commonName: 'H2 Root', authority: true });
    controls.addTrustedRoot(root.certificate);
    const cert = controls.createCertificate({ dnsNames: ['a.test'], issuer: root });
    const server = require('http2').createSecureServer(
      { cert: cert.certificate, key: cert.key });
    server.on('stream', (stream) => {
      stream.respond({ ':status': 200 });
      stream.end(String(stream.state.weight));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `https://a.test:${server.address().port}/`;
    const weights = {};
    for (const priority of ['idle', 'lowest', 'low', 'medium', 'high', 'highest']) {
      const got = await run({ url, priority });
      weights[priority] = got.error ?? got.body.toString();
    }
    check('http2 priority weights', JSON.stringify(weights) === JSON.stringify({
      idle: '42', lowest: '85', low: '128', medium: '170', high: '213', highest: '256',
    }), JSON.stringify(weights));
    server.close();
    controls.clearTrustedRoots();
  },

  // A utility child's request goes through its network bundle; its own
  // login event answers unless the main process answers for it.
  async utility() {
    const ask = (url, options) => {
      const child = utilityProcess.fork(path.join(__dirname, 'child.js'),
        [url], options);
      return new Promise((resolve) => {
        child.on('message', ({ data }) => { child.kill(); resolve(data); });
        child.on('exit', (code) => resolve({ exit: code }));
      });
    };
    let answer = await ask(`${base}/echo?from=child`);
    check('utility answer', answer.status === 200 &&
      JSON.parse(answer.body).method === 'GET', JSON.stringify(answer));
    check('utility seen by server',
      seen.some((r) => r.url === '/echo?from=child'));
    check('utility names', JSON.stringify(answer.names) ===
      JSON.stringify(Object.keys(net)), JSON.stringify(answer.names));
    answer = await ask(`${base}/auth?realm=main`,
      { answerAuthenticationChallengesInMain: true });
    check('utility login in main', answer.status === 401 && !answer.asked,
      JSON.stringify(answer));
    answer = await ask(`${base}/auth?realm=child`);
    check('utility login in child', answer.status === 200 && answer.asked &&
      answer.body === 'welcome', JSON.stringify(answer));
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  for (const [name, body] of Object.entries(checks)) {
    try {
      await body();
    } catch (e) {
      check(name, false, e.stack);
    }
  }
  server.close();
  for (const failure of failures) console.error(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
});
