// A page's Bluetooth requests and pairing prompts in a renderer child,
// played by the device test controls: what the web contents' chooser
// event and the session's pairing handler get, and what the page
// receives. Prints each failed check and exits 1 when any failed, "ok"
// otherwise.
const http = require('http');
const { app, session, WebPageWindow } = require('vireo');
const controls = process._linkedBinding('device_test');

const failures = [];
const expect = (name, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: ${JSON.stringify(actual)}`);
  }
};
const finish = () => {
  for (const failure of failures) console.error(`failed: ${failure}`);
  if (!failures.length) console.log('ok');
  process.exit(failures.length ? 1 : 0);
};
setTimeout(() => {
  failures.push('timed out');
  finish();
}, 30000).unref();
app.on('window-all-closed', () => {});

const tick = () => new Promise((resolve) => setTimeout(resolve, 10));
const until = async (name, test) => {
  for (let i = 0; i < 300; ++i) {
    if (test()) return true;
    await tick();
  }
  failures.push(`${name}: never`);
  return false;
};

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end('<!doctype html><title>bluetooth</title><body>page</body>');
});

const kDiscovering = 1;
const kIdle = 2;

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const ses = session.fromPartition('');
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const contents = window.webContents;
  const frame = contents.mainFrame;
  const { processId, routingId } = frame;
  const journal = () => controls.bluetoothJournal();
  const last = () => journal()[journal().length - 1];
  const wait = (count) => until(`journal of ${count}`,
    () => journal().length >= count);

  // Pairing: without a handler the prompt is refused; the handler's PIN
  // reaches the engine trimmed; an empty answer cancels.
  controls.pairBluetoothDevice(processId, routingId, 'dev-1', 0, undefined);
  expect('no handler', last(), `not paired ${origin}`);
  const prompts = [];
  const answers = [{ confirmed: true, pin: '  1234 \n' }, {}];
  ses.setBluetoothPairingHandler((details, respond) => {
    prompts.push([Object.keys(details), details.deviceId, details.pairingKind,
      details.pin, details.frame === frame]);
    respond(answers.shift());
  });
  let count = journal().length;
  controls.pairBluetoothDevice(processId, routingId, 'dev-1', 1, undefined);
  await wait(count + 1);
  controls.pairBluetoothDevice(processId, routingId, 'dev-2', 4, '5678');
  await wait(count + 2);
  expect('paired', journal().slice(count),
    [`paired ${origin} 1234`, `not paired ${origin}`]);
  expect('prompts', prompts, [
    [['deviceId', 'pairingKind', 'frame'], 'dev-1', 'providePin', undefined,
      true],
    [['deviceId', 'pairingKind', 'pin', 'frame'], 'dev-2', 'confirmPin',
      '5678', true]]);
  ses.setBluetoothPairingHandler(null);

  const request = () => controls.requestBluetoothDevice(processId, routingId);
  const discovery = (state) =>
    controls.showBluetoothDiscoveryState(processId, routingId, state);
  const found = (id, name, update = false) =>
    controls.findBluetoothDevice(processId, routingId, id, update, name);

  // Discovery that fails to start cancels, with no event.
  const events = [];
  const listener = (event, devices, callback) => events.push(devices);
  contents.on('select-bluetooth-device', listener);
  count = journal().length;
  request();
  discovery(0);
  await wait(count + 1);
  expect('failed start', [last(), events.length],
    [`cancelled ${origin}`, 0]);

  // Unprevented: going idle picks the first found device, or cancels.
  await tick();
  count = journal().length;
  request();
  discovery(kDiscovering);
  found('b-id', 'B');
  found('a-id', 'A');
  discovery(kIdle);
  await wait(count + 1);
  expect('idle picks the first', last(), `selected ${origin} a-id`);
  expect('lists grew', events.map((list) => list.map((d) => d.deviceId)),
    [[], ['b-id'], ['a-id', 'b-id'], ['a-id', 'b-id']]);
  expect('device entries', events[1], [{ deviceName: 'B', deviceId: 'b-id' }]);
  await tick();
  count = journal().length;
  request();
  discovery(kIdle);
  await wait(count + 1);
  expect('idle with nothing', last(), `cancelled ${origin}`);
  contents.removeListener('select-bluetooth-device', listener);

  // Prevented: the application answers; a repeat without a new name emits
  // nothing.
  await tick();
  const lists = [];
  let answer = null;
  contents.on('select-bluetooth-device', (event, devices, callback) => {
    event.preventDefault();
    lists.push(devices.map((d) => `${d.deviceId}:${d.deviceName}`));
    answer = callback;
  });
  count = journal().length;
  request();
  found('c-id', 'C');
  found('c-id', 'C again');
  found('c-id', 'C2', true);
  discovery(kIdle);
  await until('answer', () => answer);
  await tick();
  expect('no pick while prevented', journal().length, count);
  expect('prevented lists', lists, [['c-id:C'], ['c-id:C2'], ['c-id:C2']]);
  answer(5);
  await tick();
  expect('non-string', journal().length, count);
  answer('c-id');
  await wait(count + 1);
  expect('chosen', last(), `selected ${origin} c-id`);
  // The engine has let the chooser go: a late answer does nothing.
  await tick();
  answer('');
  await tick();
  expect('late answer', journal().length, count + 1);

  count = journal().length;
  answer = null;
  request();
  found('d-id', 'D');
  await until('second answer', () => answer);
  answer('');
  await wait(count + 1);
  expect('empty answer cancels', last(), `cancelled ${origin}`);

  // An adapter the page may not use denies.
  await tick();
  count = journal().length;
  request();
  controls.setBluetoothAdapterPresence(processId, routingId, 3);
  await wait(count + 1);
  expect('denied', last(), `denied ${origin}`);
  finish();
});
