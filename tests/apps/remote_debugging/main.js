// Remote debugging of a second application over the port and the pipe,
// by a protocol client nobody here wrote. The driver (no argument) starts
// the target application (argument "target") with the switch, reads where
// it listens, and checks discovery, a page endpoint, the browser endpoint
// with flattened sessions, the refusals, and quitting over the protocol.
// Prints "FAILED <name>: <why>" for each check that does not hold, then
// exits 1.
const path = require('path');
const http = require('http');
const { spawn } = require('child_process');
const { app, WebPageWindow } = require('vireo');

const pageUrl = 'file://' + path.join(__dirname, 'page.html');

if (process.argv.includes('target')) {
  app.on('before-quit', () => console.log('before-quit'));
  app.on('will-quit', () => console.log('will-quit'));
  app.whenReady().then(async () => {
    const window = new WebPageWindow({ show: false });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage(pageUrl, {});
    });
    window.webContents.on('did-navigate', (event, url) =>
      console.log('did-navigate', url));
    console.log('ready', app.getPath('sessionData'));
  });
} else {
  runDriver();
}

function runDriver() {
  const CDP = require('../../support/devtools_client/node_modules/' +
    'chrome-remote-interface');
  const failures = [];
  const expect = (name, actual, expected) => {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
  };

  // The target application; resolves once its page is ready.
  // Each target keeps its data in a folder of its own, so that runs side by
  // side never share "DevToolsActivePort".
  const os = require('os');
  const fs = require('fs');
  function startTarget(extraArgs, stdio) {
    const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-rd-'));
    const child = spawn(process.execPath, [__dirname, 'target',
      `--user-data-dir=${userData}`, ...extraArgs],
    { stdio: stdio || ['ignore', 'pipe', 'pipe'] });
    child.on('exit', () => fs.rmSync(userData, { recursive: true,
      force: true }));
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { err += chunk; });
    const exited = new Promise((resolve) => child.on('exit', resolve));
    const ready = new Promise((resolve, reject) => {
      const timer = setInterval(() => {
        if (/^ready /m.test(out)) {
          clearInterval(timer);
          const listening = /ws:\/\/127\.0\.0\.1:(\d+)(\/devtools\/browser\/\S+)/
            .exec(err);
          resolve({ port: listening && Number(listening[1]),
            browserPath: listening && listening[2],
            sessionData: /^ready (.*)$/m.exec(out)[1] });
        }
      }, 20);
      exited.then(() => { clearInterval(timer);
        reject(new Error(`target ended early: ${out} ${err}`)); });
    });
    return { child, ready, exited, output: () => out, errors: () => err };
  }

  // Checks `value` against the client's own protocol descriptor: every
  // member that is not optional is there, with its type.
  // Read apart from the client's own copy, which the client rewrites.
  const descriptor = JSON.parse(require('fs').readFileSync(path.join(
    __dirname, '../../support/devtools_client/node_modules/' +
    'chrome-remote-interface/lib/protocol.json'), 'utf8'));
  const typeOf = (domain, id) => {
    const [name, type] = id.includes('.') ? id.split('.') : [domain, id];
    const found = descriptor.domains.find((d) => d.domain === name);
    return [name, found && found.types.find((t) => t.id === type)];
  };
  function conforms(domain, spec, value, where) {
    if (spec.$ref) {
      const [name, type] = typeOf(domain, spec.$ref);
      if (!type) return;
      return conforms(name, type, value, where);
    }
    const kinds = { string: 'string', boolean: 'boolean', integer: 'number',
      number: 'number', array: 'object', object: 'object' };
    if (kinds[spec.type] && typeof value !== kinds[spec.type]) {
      failures.push(`descriptor ${where}: ${typeof value}, expected ${spec.type}`);
      return;
    }
    if (spec.type === 'array' && spec.items) {
      value.forEach((item, i) => conforms(domain, spec.items, item,
        `${where}[${i}]`));
    }
    for (const property of spec.properties || []) {
      if (!(property.name in value)) {
        if (!property.optional) {
          failures.push(`descriptor ${where}.${property.name}: missing`);
        }
        continue;
      }
      conforms(domain, property, value[property.name],
        `${where}.${property.name}`);
    }
  }
  function answerConforms(method, answer) {
    const [domain, name] = method.split('.');
    const command = descriptor.domains.find((d) => d.domain === domain)
      .commands.find((c) => c.name === name);
    conforms(domain, { properties: command.returns || [] }, answer, method);
  }

  function get(port, urlPath, headers = {}) {
    return new Promise((resolve) => {
      http.get({ host: '127.0.0.1', port, path: urlPath, headers }, (res) => {
        let body = '';
        res.on('data', (chunk) => { body += chunk; });
        res.on('end', () => resolve({ status: res.statusCode, body }));
      }).on('error', (e) => resolve({ status: 0, body: e.message }));
    });
  }

  async function overThePort() {
    const target = startTarget(['--remote-debugging-port=0']);
    const { port, browserPath, sessionData } = await target.ready;
    expect('listening', !!port, true);
    const activePort = fs.readFileSync(
      path.join(sessionData, 'DevToolsActivePort'), 'utf8');
    expect('active port file', activePort, `${port}\n${browserPath}`);
    const options = { host: '127.0.0.1', port, local: true };

    const version = await CDP.Version(options);
    expect('version browser', /^Vireo\//.test(version.Browser), true);
    expect('version protocol', version['Protocol-Version'], '1.3');
    const list = await CDP.List(options);
    const page = list.find((t) => t.type === 'page');
    expect('list page url', page && page.url, pageUrl);

    // Refusals: a host that is not local, an upgrade with an origin, an
    // unknown path, and no new targets.
    expect('foreign host', (await get(port, '/json/list',
      { Host: 'evil.test' })).status, 403);
    expect('unknown path', (await get(port, '/json/nothing')).status, 404);
    const discovery = await get(port, '/');
    expect('discovery page', [discovery.status,
      discovery.body.includes('/json/list')], [200, true]);
    expect('no new target', (await get(port, '/json/new?about:blank')).status,
      404);
    const WebSocket = require('../../support/devtools_client/node_modules/ws');
    const refused = await new Promise((resolve) => {
      const socket = new WebSocket(`ws://127.0.0.1:${port}${browserPath}`,
        { origin: 'http://evil.test' });
      socket.on('unexpected-response', (req, res) => resolve(res.statusCode));
      socket.on('open', () => { socket.close(); resolve('opened'); });
      socket.on('error', () => resolve('error'));
    });
    expect('origin refused', refused, 403);
    const closeCode = await new Promise((resolve) => {
      const socket = new WebSocket(`ws://127.0.0.1:${port}${browserPath}`);
      socket.on('open', () => {
        socket.send('not json');
        socket.once('message', (data) => {
          expect('garbage answered', JSON.parse(data).error.code, -32700);
          socket.send(Buffer.from([1, 2, 3]), { binary: true });
        });
      });
      socket.on('close', (code) => resolve(code));
    });
    expect('binary frame closes', closeCode, 1003);

    // The page's own endpoint.
    const client = await CDP({ ...options, target: page });
    const title = await client.Runtime.evaluate(
      { expression: 'document.title', returnByValue: true });
    expect('page title', title.result.value, 'remote page');
    await client.Debugger.enable();
    const scriptUrl = 'file://' + path.join(__dirname, 'page.js');
    await client.Debugger.setBreakpointByUrl({ url: scriptUrl, lineNumber: 3 });
    const paused = new Promise((resolve) => client.once('Debugger.paused',
      resolve));
    const call = client.Runtime.evaluate({ expression: 'times(6, 7)',
      returnByValue: true });
    const { callFrames } = await paused;
    expect('paused line', callFrames[0].location.lineNumber, 3);
    await client.Debugger.resume();
    expect('call result', (await call).result.value, 42);
    await client.Debugger.disable();
    const chunks = [];
    client.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) =>
      chunks.push(chunk));
    await client.HeapProfiler.takeHeapSnapshot({ reportProgress: false });
    expect('snapshot', 'snapshot' in JSON.parse(chunks.join('')), true);
    answerConforms('Page.getFrameTree', await client.Page.getFrameTree());
    await client.Page.enable();
    const navigated = new Promise((resolve) => client.once(
      'Page.frameNavigated', resolve));
    const loaded = new Promise((resolve) => client.once('Page.loadEventFired',
      resolve));
    await client.Page.navigate({ url: pageUrl + '?again' });
    expect('frame navigated', (await navigated).frame.url, pageUrl + '?again');
    await loaded;
    await client.close();

    // The browser endpoint with a flattened session.
    const browser = await CDP({ ...options, target:
      `ws://127.0.0.1:${port}${browserPath}` });
    const { targetInfos } = await browser.Target.getTargets();
    answerConforms('Target.getTargets', { targetInfos });
    answerConforms('Target.getTargetInfo', await browser.Target.getTargetInfo(
      { targetId: targetInfos[0].targetId }));
    answerConforms('Browser.getVersion', await browser.Browser.getVersion());
    expect('browser targets', targetInfos.map((t) => t.type), ['page']);
    const { sessionId } = await browser.Target.attachToTarget(
      { targetId: targetInfos[0].targetId, flatten: true });
    const sum = await browser.send('Runtime.evaluate',
      { expression: '20 + 22', returnByValue: true }, sessionId);
    expect('session evaluate', sum.result.value, 42);
    // Discovery: the page there is, then a window the page opens.
    const created = [];
    browser.on('Target.targetCreated', ({ targetInfo }) =>
      created.push(targetInfo.targetId));
    await browser.Target.setDiscoverTargets({ discover: true });
    expect('discovered', created, [targetInfos[0].targetId]);
    const opened = new Promise((resolve) => browser.on('Target.targetCreated',
      ({ targetInfo }) => resolve(targetInfo.type)));
    await browser.send('Runtime.evaluate',
      { expression: 'window.open("about:blank", "", "show=no") !== null',
        userGesture: true }, sessionId);
    expect('opened window discovered', await Promise.race([opened,
      new Promise((resolve) => setTimeout(() => resolve('none'), 20000))]),
    'page');
    await browser.Target.detachFromTarget({ sessionId });
    const byVersion = await browser.Browser.getVersion();
    expect('browser version', [byVersion.protocolVersion,
      /^@[0-9a-f]{40}$/.test(byVersion.revision)], ['1.3', true]);
    // The quit method: the application runs its quit events and ends.
    browser.send('Browser.close').catch(() => {});
    const code = await target.exited;
    expect('quit exit code', code, 0);
    expect('quit events', target.output().includes('before-quit') &&
      target.output().includes('will-quit'), true);
    await browser.close().catch(() => {});
  }

  async function overThePipe() {
    // Only the JSON form is spoken.
    const cbor = startTarget(['--remote-debugging-pipe=cbor']);
    await cbor.ready;
    expect('cbor refused', /cbor is not supported/.test(cbor.errors()), true);
    cbor.child.kill();
    await cbor.exited;

    const target = startTarget(['--remote-debugging-pipe',
      '--remote-debugging-port=0'],
    ['ignore', 'pipe', 'pipe', 'pipe', 'pipe']);
    await target.ready;
    expect('pipe only', /DevTools listening/.test(target.errors()), false);
    const toTarget = target.child.stdio[3];
    const fromTarget = target.child.stdio[4];
    let buffered = '';
    const waiting = [];
    fromTarget.on('data', (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        const index = waiting.findIndex((w) => w.id === message.id);
        if (index >= 0) waiting.splice(index, 1)[0].resolve(message);
      }
    });
    let nextId = 0;
    const send = (method, params = {}, sessionId) => new Promise((resolve) => {
      const id = ++nextId;
      waiting.push({ id, resolve });
      toTarget.write(JSON.stringify({ id, method, params,
        ...(sessionId ? { sessionId } : {}) }) + '\0');
    });
    expect('pipe version', (await send('Browser.getVersion')).result
      .protocolVersion, '1.3');
    const targets = (await send('Target.getTargets')).result.targetInfos;
    const attached = (await send('Target.attachToTarget',
      { targetId: targets[0].targetId, flatten: true })).result;
    const answer = await send('Runtime.evaluate',
      { expression: '2 * 21', returnByValue: true }, attached.sessionId);
    expect('pipe session evaluate', answer.result.result.value, 42);
    expect('pipe session id', answer.sessionId, attached.sessionId);
    toTarget.write('garbage\0');
    toTarget.write(JSON.stringify({ id: 99, method: 'Browser.close' }) + '\0');
    expect('pipe quit', await target.exited, 0);
  }

  app.whenReady().then(async () => {
    try {
      await overThePort();
      await overThePipe();
    } catch (e) {
      failures.push(`threw: ${e.stack}`);
    }
    for (const failure of failures) console.log(`FAILED ${failure}`);
    if (failures.length) process.exit(1);
    console.log('all checks passed');
    app.quit();
  });
}
