// The timeline of a page's own load and of its subresources, through the
// real executable: a page from a loopback server (127.0.0.1 its origin,
// localhost another) loads a script, a sheet, images, an iframe, a fetch
// and an XMLHttpRequest, one image of the other origin without
// Timing-Allow-Origin and one with it; the checks read the navigation and
// resource entries, their order and sizes, observers, the buffer and the
// legacy views, then a reload and a step back. Prints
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
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let port = 0;
const self = () => `http://127.0.0.1:${port}`;
const other = () => `http://localhost:${port}`;

// A 1x1 PNG.
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE' +
  'QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

const page = () => `<!doctype html>
<link rel="stylesheet" href="/s.css">
<script>
// Heard from the start, without the buffer.
window.heard = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) heard.push([e.entryType, e.name]);
}).observe({ entryTypes: ['resource'] });
</script>
<script src="/a.js"></script>
<img src="/i.png">
<img src="${other()}/x.png">
<img src="${other()}/t.png">
<iframe src="/frame"></iframe>
<p>page</p>
<script>
fetch('/data').then((r) => r.text()).then(() => new Promise((resolve) => {
  const xhr = new XMLHttpRequest();
  xhr.open('GET', '/xhr');
  xhr.onloadend = resolve;
  xhr.send();
})).then(() => { window.fetched = true; });
</script>`;

// A worker's fetch and XMLHttpRequest of `/data` and `/xhr` (with
// `query`), then the entries its timeline has.
const timedLoads = `async function timedLoads(query) {
  await (await fetch('/data?' + query)).text();
  await new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', '/xhr?' + query);
    xhr.onloadend = resolve;
    xhr.send();
  });
  return performance.getEntriesByType('resource').map((e) => [
    new URL(e.name).pathname + new URL(e.name).search, e.initiatorType,
    e.responseStatus, e.encodedBodySize,
    e.startTime > 0 && e.startTime <= e.responseEnd]);
}`;

// Fetches of `/round`, which goes to the other origin and back, then
// what each entry shows of the way: a hop that does not allow this origin
// hides the detail as a load of the other origin would.
const roundTrips = `async function roundTrips() {
  const names = ['/round?hop=hidden', '/round?hop=allowed'];
  for (const name of names) await (await fetch(name)).text();
  for (let i = 0; i < 300 && !names.every((name) =>
    performance.getEntriesByName(new URL(name, location.href).href).length);
    i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return names.map((name) => {
    const e = performance.getEntriesByName(new URL(name, location.href).href)[0];
    return e && [name, e.redirectStart > 0, e.requestStart > 0,
      e.transferSize > 0, e.encodedBodySize];
  });
}`;

const bodies = {
  '/page': () => page(),
  '/second': () => '<p>second</p>',
  '/s.css': () => 'p { color: red }',
  '/a.js': () => 'window.scriptRan = true;',
  '/i.png': () => png,
  '/x.png': () => png,
  '/t.png': () => png,
  '/frame': () => '<p>frame</p>',
  '/data': () => 'some data',
  '/xhr': () => 'xhr data',
  // A dedicated worker's fetches go on its own timeline, not the page's.
  '/w.js': () => `onmessage = async () => {
    await (await fetch('/data?worker')).text();
    const list = performance.getEntriesByType('resource');
    const e = list[0];
    postMessage([list.length, e.name, e.initiatorType,
      e instanceof PerformanceResourceTiming, e.startTime > 0,
      e.startTime <= e.fetchStart && e.fetchStart <= e.responseStart &&
        e.responseStart <= e.responseEnd && e.responseEnd <= performance.now(),
      e.encodedBodySize, e.transferSize > 9, e.responseStatus,
      e.nextHopProtocol, performance.getEntries().includes(e),
      (performance.clearResourceTimings(),
      performance.getEntriesByType('resource').length)]);
  };`,
  // Fetches of `/round` through the other origin and back, one hop
  // allowing this origin and one not, then what their entries show.
  '/round.js': () => `${roundTrips}
    onconnect = ({ ports: [port] }) => {
      port.onmessage = async () => port.postMessage(await roundTrips());
    };`,
  '/loads.js': () => `${timedLoads}
    onmessage = async () => postMessage(await timedLoads('dedicated'));`,
  '/shared.js': () => `${timedLoads}
    onconnect = ({ ports: [port] }) => {
      port.onmessage = async () => port.postMessage(await timedLoads('shared'));
    };`,
};
const types = { css: 'text/css', js: 'text/javascript', png: 'image/png' };

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://host');
  // `/round` on this origin goes to `/back` on the other, which comes
  // back to `/data`, allowing this origin's timeline when asked.
  if (url.pathname === '/round' || url.pathname === '/back') {
    response.statusCode = 302;
    response.setHeader('Access-Control-Allow-Origin', '*');
    if (url.pathname === '/round') {
      response.setHeader('Location', `${other()}/back${url.search}`);
    } else {
      response.setHeader('Location', `${self()}/data${url.search}`);
      if (url.search === '?hop=allowed') {
        response.setHeader('Timing-Allow-Origin', self());
      }
    }
    response.end();
    return;
  }
  // Where it ends, after another origin, the fetch is a cross-origin one.
  if (url.search.startsWith('?hop=')) {
    response.setHeader('Access-Control-Allow-Origin', '*');
  }
  const body = bodies[url.pathname];
  if (!body) {
    response.statusCode = 404;
    response.end();
    return;
  }
  const extension = url.pathname.split('.')[1];
  response.setHeader('Content-Type', types[extension] || 'text/html');
  if (url.pathname === '/t.png') {
    response.setHeader('Timing-Allow-Origin', `https://elsewhere, ${self()}`);
  }
  response.end(body());
});

async function load(contents, url) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}
const run = (contents, script) => contents.mainFrame.runScriptInWindow(script);
async function until(contents, script) {
  for (let i = 0; i < 400; i++) {
    if (await run(contents, script).catch(() => false)) return true;
    await sleep(10);
  }
  return false;
}
// Runs `script` and waits for the next document.
async function navigate(contents, script) {
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    run(contents, script);
  });
}

// Whether each of `points` (names of the entry's fields) is at or after
// the one before it, from 0.
const ordered = `(entry, points) => {
  let last = 0;
  const out = [];
  for (const point of points) {
    if (!(entry[point] >= last)) out.push(point);
    last = entry[point];
  }
  return out;
}`;

async function navigationChecks(contents) {
  await load(contents, `${self()}/page`);
  await until(contents, `window.fetched && document.readyState === 'complete'`);
  await sleep(20);
  const seen = await run(contents, `(() => {
    const ordered = ${ordered};
    const list = performance.getEntriesByType('navigation');
    const e = list[0];
    return [list.length, e.name, e.entryType, e.type, e.startTime,
      e instanceof PerformanceNavigationTiming,
      e instanceof PerformanceResourceTiming, e instanceof PerformanceEntry,
      e.initiatorType, e.redirectCount, e.responseStatus, e.nextHopProtocol,
      e.encodedBodySize === e.decodedBodySize && e.encodedBodySize > 500,
      e.transferSize > e.encodedBodySize, e.duration === e.loadEventEnd,
      e.unloadEventStart, e.workerStart,
      ordered(e, ['fetchStart', 'requestStart', 'responseStart', 'responseEnd',
        'domInteractive', 'domContentLoadedEventStart',
        'domContentLoadedEventEnd', 'domComplete', 'loadEventStart',
        'loadEventEnd']),
      e.loadEventEnd > 0, performance.getEntries()[0] === e,
      JSON.stringify(e.toJSON()) === JSON.stringify(e) &&
        e.toJSON().domComplete === e.domComplete,
      performance.navigation.type, performance.navigation.TYPE_RELOAD,
      performance.timing.navigationStart === Math.round(performance.timeOrigin),
      performance.timing.loadEventEnd >= performance.timing.responseEnd &&
        performance.timing.responseEnd >= performance.timing.navigationStart,
      performance.now() >= e.loadEventEnd];
  })()`);
  expect('navigation entry', seen, [1, `${self()}/page`, 'navigation',
    'navigate', 0, true, true, true, 'navigation', 0, 200, 'http/1.1', true,
    true, true, 0, 0, [], true, true, true, 0, 1, true, true, true]);
}

async function resourceChecks(contents) {
  const seen = await run(contents, `(() => {
    const ordered = ${ordered};
    const rows = [];
    for (const [path, size] of [['/s.css', 16], ['/a.js', 24],
      ['/i.png', ${png.length}], ['/frame', 0], ['/data', 9], ['/xhr', 8],
      ['${other()}/x.png', 0], ['${other()}/t.png', ${png.length}]]) {
      const name = new URL(path, location.href).href;
      const found = performance.getEntriesByName(name);
      const e = found[0];
      if (!e) { rows.push([path, 'missing']); continue; }
      rows.push([path, found.length, e.entryType, e.initiatorType,
        e instanceof PerformanceResourceTiming, e.startTime > 0,
        ordered(e, ['startTime', 'fetchStart', 'responseEnd']),
        e.duration === e.responseEnd - e.startTime,
        e.encodedBodySize === size, e.decodedBodySize === size,
        e.transferSize > size, e.responseStart > 0 &&
          e.responseStart >= e.requestStart && e.responseEnd >= e.responseStart,
        e.responseStatus]);
    }
    return rows;
  })()`);
  const row = (path, type) => [path, 1, 'resource', type, true, true, [],
    true, true, true, true, true, 200];
  // What the parent sees of its frame, and of the other origin's image
  // without its allowance: start and end only.
  const bare = (path, type) => [path, 1, 'resource', type, true, true, [],
    true, true, true, false, false, 0];
  expect('resource entries', seen, [row('/s.css', 'link'),
    row('/a.js', 'script'), row('/i.png', 'img'), bare('/frame', 'iframe'),
    row('/data', 'fetch'), row('/xhr', 'xmlhttprequest'),
    bare(`${other()}/x.png`, 'img'),
    // Allowed by name: the detail, but no status of a response the page
    // may not read.
    [`${other()}/t.png`, 1, 'resource', 'img', true, true, [], true, true,
      true, true, true, 0]]);
  const zeroed = await run(contents, `(() => {
    const e = performance.getEntriesByName('${other()}/x.png')[0];
    return ['redirectStart', 'domainLookupStart', 'connectStart',
      'requestStart', 'responseStart', 'transferSize', 'nextHopProtocol']
      .map((name) => e[name]).concat(e.fetchStart === e.startTime);
  })()`);
  expect('another origin without allowance', zeroed,
    [0, 0, 0, 0, 0, 0, '', true]);
  const observed = await run(contents, `(async () => {
    const buffered = await new Promise((resolve) => {
      new PerformanceObserver((list, observer) => {
        observer.disconnect();
        resolve(list.getEntries().map((e) => e.entryType));
      }).observe({ type: 'navigation', buffered: true });
    });
    const later = new Promise((resolve) => {
      new PerformanceObserver((list) => resolve(list.getEntries()
        .map((e) => [e.initiatorType, e.name.split('/').pop()])))
        .observe({ type: 'resource' });
    });
    await fetch('/data?later');
    return [PerformanceObserver.supportedEntryTypes, buffered, await later,
      heard.map(([type, name]) => name.split('/').pop()).sort()];
  })()`);
  expect('observers', observed, [['mark', 'measure', 'navigation', 'resource'],
    ['navigation'], [['fetch', 'data?later']],
    ['a.js', 'data', 'data?later', 'frame', 'i.png', 's.css', 't.png',
      'x.png', 'xhr']]);
}

async function bufferChecks(contents) {
  const seen = await run(contents, `(async () => {
    const count = () => performance.getEntriesByType('resource').length;
    let full = 0;
    performance.setResourceTimingBufferSize(count() + 1);
    performance.onresourcetimingbufferfull = (event) => {
      full++;
      // Room for what waits.
      performance.setResourceTimingBufferSize(count() + 10);
    };
    // An entry lands once its body has arrived, after fetch settles.
    const until = async (done) => {
      for (let i = 0; i < 300 && !done(); i++) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    };
    const before = count();
    for (const n of [1, 2, 3]) await fetch('/data?n=' + n);
    await until(() => count() - before >= 3);
    const kept = count() - before;
    performance.clearResourceTimings();
    const cleared = count();
    performance.onresourcetimingbufferfull = null;
    let ignored = 0;
    performance.addEventListener('resourcetimingbufferfull',
      () => ignored++);
    performance.setResourceTimingBufferSize(0);
    await fetch('/data?dropped');
    await until(() => ignored > 0);
    let thrown = '';
    try { performance.setResourceTimingBufferSize(); }
    catch (error) { thrown = error.name; }
    return [full, kept, cleared, ignored, count(),
      performance.getEntriesByType('navigation').length, thrown];
  })()`);
  expect('buffer', seen, [1, 3, 0, 1, 0, 1, 'TypeError']);
}

async function workerChecks(contents) {
  const seen = await run(contents, `new Promise((resolve) => {
    const worker = new Worker('/w.js');
    worker.onmessage = ({ data }) => resolve([data,
      performance.getEntriesByName(location.origin + '/data?worker').length]);
    worker.postMessage('go');
  })`);
  expect('worker entries', seen, [[1, `${self()}/data?worker`, 'fetch', true,
    true, true, 9, true, 200, 'http/1.1', true, 0], 0]);
  // A dedicated worker's XMLHttpRequest, and a shared worker's loads
  // (which the browser makes for it), join the worker's own timeline.
  const loads = await run(contents, `Promise.all([
    new Promise((resolve) => {
      const worker = new Worker('/loads.js');
      worker.onmessage = ({ data }) => resolve(data);
      worker.postMessage('go');
    }),
    new Promise((resolve) => {
      const worker = new SharedWorker('/shared.js');
      worker.port.onmessage = ({ data }) => resolve(data);
      worker.port.postMessage('go');
    })])`);
  const entries = (query) => [['/data?' + query, 'fetch', 200, 9, true],
    ['/xhr?' + query, 'xmlhttprequest', 200, 8, true]];
  expect('worker loads', loads, [entries('dedicated'), entries('shared')]);
}

async function redirectChecks(contents) {
  const seen = await run(contents, `(async () => {
    ${roundTrips}
    performance.setResourceTimingBufferSize(250);
    return [await roundTrips(), await new Promise((resolve) => {
      const worker = new SharedWorker('/round.js');
      worker.port.onmessage = ({ data }) => resolve(data);
      worker.port.postMessage('go');
    })];
  })()`);
  const entries = [['/round?hop=hidden', false, false, false, 0],
    ['/round?hop=allowed', true, true, true, 9]];
  expect('a way through another origin', seen, [entries, entries]);
}

async function typeChecks(contents) {
  await navigate(contents, 'location.reload()');
  const reloaded = await run(contents, `[
    performance.getEntriesByType('navigation')[0].type,
    performance.navigation.type]`);
  await navigate(contents, `location.href = '/second'`);
  await navigate(contents, 'history.back()');
  const back = await run(contents, `[location.pathname,
    performance.getEntriesByType('navigation')[0].type,
    performance.navigation.type]`);
  expect('navigation types', [reloaded, back],
    [['reload', 1], ['/page', 'back_forward', 2]]);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;
  const window = new WebPageWindow({ show: false });
  const contents = window.webContents;
  try {
    await navigationChecks(contents);
    await resourceChecks(contents);
    await bufferChecks(contents);
    await workerChecks(contents);
    await redirectChecks(contents);
    await typeChecks(contents);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  window.destroy();
  server.close();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
