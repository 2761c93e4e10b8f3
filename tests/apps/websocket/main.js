// WebSockets of a page against a loopback server this app runs: the
// control plays the page's WebSocket object from the window's main frame,
// first straight to the network, then through the session's web-request
// stages (a test stage handler). Prints each failed check and exits 1
// when any failed.
const { app, session, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const path = require('path');
const { startServer } = require('./server');

const control = process._linkedBinding('websocket_test');
const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const show = (value) => JSON.stringify(value);

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

const headerOf = (headers, name) =>
  (headers.find(([key]) => key.toLowerCase() === name.toLowerCase()) || [])[1];

// Text, binary, fragmented, pinged and large messages round-trip; the
// page's close ends cleanly with its code and reason.
async function roundTrips(open, next, name) {
  const id = open('/echo');
  const established = await next(id);
  check(`${name}-established`, established.type === 'established' &&
    established.statusCode === 101 &&
    established.remote.startsWith('127.0.0.1:'), show(established));
  const messages = [
    ['text', 'hello', 'text', 'hello', 1],
    ['binary', Buffer.from([0, 1, 2, 255]), 'binary',
      Buffer.from([0, 1, 2, 255]), 1],
    ['text', 'fragments', 'text', 'onetwothree', 3],
    ['text', 'ping', 'text', 'pinged are you there', 1],
    ['binary', Buffer.alloc(300000, 7), 'binary', Buffer.alloc(300000, 7), 1],
  ];
  for (const [kind, data, type, expected, frames] of messages) {
    control.send(id, kind, data);
    const message = await next(id);
    check(`${name}-message-${type}-${data.length}`,
      message.type === 'message' && message.messageType === type &&
      Buffer.from(expected).equals(message.data) && message.frames >= frames,
      show({ ...message, data: message.data && message.data.length }));
  }
  control.close(id, 1000, 'done');
  const drop = await next(id);
  check(`${name}-page-close`, drop.type === 'drop' && drop.wasClean &&
    drop.code === 1000 && drop.reason === 'done', show(drop));
  control.discard(id);
  return established;
}

app.whenReady().then(async () => {
  const { server, requests } = await startServer();
  const base = `ws://127.0.0.1:${server.address().port}`;
  const window = new WebPageWindow({ show: false });
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', 'blank.html'));
  const { processId, routingId } = window.webContents.mainFrame;
  const ses = session.fromPartition('');
  const open = (where) =>
    control.openWebSocket(processId, routingId, base + where, 'checks-agent');
  const next = (id) => control.nextEvent(id);
  const stages = () => control.stageJournal(ses);

  // Straight to the network.
  const plain = await roundTrips(open, next, 'plain');
  check('plain-server-header', headerOf(plain.headers, 'X-Server') ===
    'loopback', show(plain.headers));
  const sent = requests[requests.length - 1].headers;
  check('plain-request-headers', sent['user-agent'] === 'checks-agent' &&
    sent.origin === 'file://' && sent['sec-websocket-version'] === '13',
  show(sent));
  {
    const id = open('/close');
    await next(id);
    const closing = await next(id);
    const drop = await next(id);
    check('server-close', closing.type === 'closing' && drop.type === 'drop' &&
      drop.wasClean && drop.code === 4001 && drop.reason === 'bye',
    show([closing, drop]));
    control.discard(id);
  }
  // What no server may send drops the channel.
  for (const command of ['bad-text', 'stray', 'masked']) {
    const id = open('/echo');
    await next(id);
    control.send(id, 'text', command);
    const drop = await next(id);
    check(`${command}-drops`, drop.type === 'drop' && !drop.wasClean &&
      drop.code === 1006, show(drop));
    control.discard(id);
  }
  for (const [where, code] of [['/wrong', 101], ['/auth', 401]]) {
    const id = open(where);
    const failure = await next(id);
    const closed = await next(id);
    check(`plain-fails${where}`, failure.type === 'failure' &&
      failure.code === code && closed.type === 'closed',
    show([failure, closed]));
    control.discard(id);
  }

  // TLS: a certificate of an unknown root fails the handshake before the
  // server hears a request; with the root trusted the socket works.
  {
    const certs = process._linkedBinding('certificate_test');
    const root = certs.createCertificate({
      commonName: 'WebSocket Test Root', authority: true,
    });
    const leaf = certs.createCertificate({
      ipAddresses: ['127.0.0.1'], issuer: root,
    });
    const tls = await startServer({ key: leaf.key, cert: leaf.certificate });
    const secure = `wss://127.0.0.1:${tls.server.address().port}`;
    const openSecure = (where) =>
      control.openWebSocket(processId, routingId, secure + where);
    let id = openSecure('/echo');
    const refused = await next(id);
    const closed = await next(id);
    check('tls-untrusted', refused.type === 'failure' && refused.error < 0 &&
      closed.type === 'closed' && tls.requests.length === 0,
    show([refused, closed]));
    control.discard(id);
    certs.addTrustedRoot(root.certificate);
    id = openSecure('/echo');
    const established = await next(id);
    control.send(id, 'text', 'secure');
    const echoed = await next(id);
    check('tls-trusted', established.type === 'established' &&
      echoed.type === 'message' && echoed.data.toString() === 'secure',
    show([established, echoed.type]));
    control.close(id, 1000, '');
    await next(id);
    control.discard(id);
    certs.clearTrustedRoots();
    tls.server.close();
  }

  // A before-request cancel: -20, and the server sees nothing.
  {
    control.attachStages(ses, { cancel: 'beforeRequest' });
    const before = requests.length;
    const id = open('/echo');
    const closed = await next(id);
    const journal = stages();
    check('cancel-closes', closed.type === 'closed', show(closed));
    check('cancel-no-connection', requests.length === before);
    check('cancel-stages', show(journal.map((s) => [s.stage, s.error])) ===
      show([['beforeRequest', 0], ['errorOccurred', -20]]), show(journal));
    control.discard(id);
  }

  // Stages that answer later, add a header and override the response.
  {
    control.attachStages(ses, {
      hold: ['beforeRequest'],
      addHeaders: { 'X-Added': 'yes' },
      overrideHeaders: {
        statusLine: 'HTTP/1.1 101 Switching Protocols',
        headers: { Upgrade: 'websocket', 'X-Override': 'seen' },
      },
    });
    const before = requests.length;
    const established = roundTrips(open, next, 'staged');
    check('staged-held', requests.length === before &&
      control.releaseStage(ses, 'beforeRequest'));
    const shown = await established;
    check('staged-override-shown', headerOf(shown.headers, 'X-Override') ===
      'seen' && headerOf(shown.headers, 'X-Server') === undefined,
    show(shown.headers));
    check('staged-header-sent',
      requests[requests.length - 1].headers['x-added'] === 'yes');
    const journal = stages();
    check('staged-order', show(journal.map((s) => s.stage)) === show([
      'beforeRequest', 'beforeSendHeaders', 'sendHeaders', 'headersReceived',
      'responseStarted']), show(journal));
    const byStage = Object.fromEntries(journal.map((s) => [s.stage, s]));
    check('staged-send-headers', byStage.sendHeaders &&
      headerOf(byStage.sendHeaders.headers, 'X-Added') === 'yes');
    check('staged-received', byStage.headersReceived &&
      headerOf(byStage.headersReceived.headers, 'X-Server') === 'loopback');
    check('staged-response-started', byStage.responseStarted &&
      headerOf(byStage.responseStarted.headers, 'X-Override') === 'seen');
  }

  // A 401 through the stages ends with one error notice.
  {
    control.attachStages(ses, {});
    const id = open('/auth');
    const failure = await next(id);
    const closed = await next(id);
    const errors = stages().filter((s) => s.stage === 'errorOccurred');
    check('auth-fails', failure.type === 'failure' && failure.code === 401 &&
      closed.type === 'closed', show([failure, closed]));
    check('auth-one-error', errors.length === 1, show(stages()));
    control.discard(id);
  }
  control.detachStages(ses);

  // The session's own listeners: a cancel before the request gives -20
  // and no connection; a header a listener adds reaches the server.
  {
    const errors = [];
    ses.webRequest.onErrorOccurred((details) => errors.push(details));
    ses.webRequest.onBeforeRequest((details, answer) =>
      answer({ cancel: true }));
    const before = requests.length;
    let id = open('/echo');
    const closed = await next(id);
    check('listener-cancel', closed.type === 'closed' &&
      requests.length === before && errors.length === 1 &&
      errors[0].error === 'net::ERR_BLOCKED_BY_CLIENT' &&
      errors[0].resourceType === 'webSocket', show([closed, errors]));
    control.discard(id);
    ses.webRequest.onBeforeRequest(null);
    ses.webRequest.onBeforeSendHeaders((details, answer) => answer({
      requestHeaders: { ...details.requestHeaders, 'X-Listener': 'added' },
    }));
    id = open('/echo');
    const established = await next(id);
    check('listener-header', established.type === 'established' &&
      requests[requests.length - 1].headers['x-listener'] === 'added',
    show(requests[requests.length - 1].headers));
    control.close(id, 1000, '');
    await next(id);
    control.discard(id);
    ses.webRequest.onBeforeSendHeaders(null);
    ses.webRequest.onErrorOccurred(null);
  }

  window.destroy();
  server.close();
  for (const failure of failures) console.log(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
});
