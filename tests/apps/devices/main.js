// A page's HID requests in a renderer child, played by the device test
// controls: what the session's listeners get, what the page receives, the
// device hook's questions, revoked grants and held-back devices. Prints
// each failed check and exits 1 when any failed, "ok" otherwise.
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
// A listener that throws must not take the application down.
const thrown = [];
process.on('uncaughtException', (error) => thrown.push(error.message));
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
  response.end('<!doctype html><title>devices</title><body>page</body>');
});

const collection = (usagePage, usage, more = {}) => ({ usagePage, usage,
  type: 1, ...more });
const kPad = { vendorId: 0x1234, productId: 1, productName: 'Pad',
  serialNumber: 'S1', physicalDeviceId: 'pad',
  collections: [collection(1, 5, { inputReports: [{ reportId: 1,
    items: [{ usages: [{ usagePage: 9, usage: 1 }], reportSize: 1,
      reportCount: 8, logicalMaximum: 1 }] }] })] };
const kDevices = [
  { ...kPad, guid: 'pad-1' },
  // A second interface of the same pad.
  { ...kPad, guid: 'pad-2', collections: [collection(1, 2)] },
  { guid: 'key-1', vendorId: 0x1050, productId: 0x407, productName: 'Key',
    serialNumber: 'K1', collections: [collection(0xF1D0, 1)] },
  { guid: 'blk-1', vendorId: 0x2222, productId: 3, productName: 'Blocked',
    serialNumber: 'B1', blocked: true, collections: [collection(1, 6)] },
  // Malformed: no id, and a collection cut short.
  { guid: '', vendorId: 0x3333, productId: 1, productName: 'No id' },
  { guid: 'cut-1', vendorId: 0x3333, productId: 2, productName: 'Cut',
    collections: [collection(1, 6, { inputReports: [{ reportId: 1,
      items: [{}] }] })] },
];

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const ses = session.fromPartition('');
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const frame = window.webContents.mainFrame;
  const { processId, routingId } = frame;
  const request = (filters = [], exclusions = []) =>
    controls.requestHidDevice(processId, routingId, filters, exclusions);
  const journal = () => controls.hidJournal();
  const received = (count) => until(`journal of ${count}`,
    () => journal().length >= count);
  const lastEntry = () => journal()[journal().length - 1];
  const permitted = async () => {
    const count = journal().length;
    controls.getHidDevices(processId, routingId);
    await received(count + 1);
    return lastEntry();
  };
  const console = [];
  window.webContents.on('page-console-log', (event) =>
    console.push([event.level, event.message, event.frame === frame]));
  for (const device of kDevices) controls.addHidDevice(device);

  // The first request: the listener sees the offered items, with the
  // page's frame, and picks the pad; the page gets both its interfaces.
  let selection = null;
  ses.once('select-hid-device', (event, details, callback) => {
    event.preventDefault();
    selection = { ids: details.deviceList.map((d) => d.deviceId),
      same: details.frame === frame, first: details.deviceList[0] };
    callback('pad');
  });
  request();
  await received(1);
  expect('first answer', journal(), [`devices ${origin} pad-1,pad-2`]);
  expect('offered', selection && [selection.ids, selection.same],
    [['pad'], true]);
  const pad = selection && selection.first;
  expect('pad record', pad && Object.keys(pad), ['name', 'vendorId',
    'productId', 'serialNumber', 'collections', 'deviceId']);
  expect('pad record values', pad && [pad.name, pad.serialNumber,
    pad.collections[0].inputReports[0].items[0].usages],
  ['Pad', 'S1', [0x00090001]]);
  const kHeld = (what, id) => `Chooser dialog is not displaying ${what}: ` +
    `vendorId=${id[0]}, productId=${id[1]}, name='${id[2]}', ` +
    `serial='${id[3]}'`;
  await until('console lines', () => console.length >= 2);
  // In the order of the devices' ids.
  expect('held back', console, [
    ['info', kHeld('a device excluded by the HID blocklist',
      [0x2222, 3, 'Blocked', 'B1']), true],
    ['info', kHeld('a FIDO HID device', [0x1050, 0x407, 'Key', 'K1']), true]]);

  // The grant is stored: the page's list has both interfaces.
  expect('granted', await permitted(), `permitted ${origin} pad-1,pad-2`);
  // With the device hook, it decides each time.
  const hookCalls = [];
  ses.setDevicePermissionHandler((details) => {
    hookCalls.push(details);
    return details.device.serialNumber === 'K1';
  });
  expect('hooked', await permitted(), `permitted ${origin} key-1`);
  expect('hook details', hookCalls.length && [Object.keys(hookCalls[0]),
    hookCalls[0].deviceType, hookCalls[0].origin, hookCalls[0].device.name],
  [['device', 'deviceType', 'origin'], 'hid', origin, 'Pad']);
  ses.setDevicePermissionHandler(null);

  // Forgetting revokes the grant and tells the session.
  const revoked = [];
  ses.on('hid-device-revoked', (event, details) =>
    revoked.push([details.origin, details.device.deviceId]));
  controls.forgetHidDevice(processId, routingId, 'pad-1');
  expect('revoked', revoked, [[origin, 'pad']]);
  expect('after forget', await permitted(), `permitted ${origin} `);

  // Without a listener the page gets nothing at once.
  let count = journal().length;
  request();
  await received(count + 1);
  expect('unheard', lastEntry(), `devices ${origin} `);

  // While the choice is open, matching devices come and go.
  const added = [];
  const removed = [];
  ses.on('hid-device-added', (event, details) =>
    added.push([details.device.deviceId, details.frame === frame]));
  ses.on('hid-device-removed', (event, details) =>
    removed.push([details.device.deviceId, details.frame === frame]));
  let answer = null;
  ses.once('select-hid-device', (event, details, callback) => {
    event.preventDefault();
    answer = callback;
  });
  count = journal().length;
  request([{ vendorId: 0x1234 }]);
  await until('open choice', () => answer);
  const stick = { vendorId: 0x1234, productId: 9, productName: 'Stick',
    serialNumber: 'T1', physicalDeviceId: 'stick',
    collections: [collection(1, 4)] };
  controls.addHidDevice({ ...stick, guid: 'stick-1' });
  controls.addHidDevice({ ...stick, guid: 'stick-2' });
  controls.addHidDevice({ ...stick, guid: 'other-1', vendorId: 0x9999,
    physicalDeviceId: 'other' });
  await until('added', () => added.length);
  controls.removeHidDevice('other-1');
  controls.removeHidDevice('stick-1');
  await until('removed', () => removed.length);
  await tick();
  expect('came and went', [added, removed],
    [[['stick', true]], [['stick', true]]]);
  // The stick's second interface is still offered.
  answer('stick');
  await received(count + 1);
  expect('stick chosen', lastEntry(), `devices ${origin} stick-2`);
  let second = 'nothing';
  try {
    answer('stick');
  } catch (error) {
    second = `${error.constructor.name}: ${error.message}`;
  }
  expect('second answer', second,
    'TypeError: A one-time function cannot be called again.');

  // Answers that name no offered item give nothing.
  for (const value of ['', 'unknown', 5]) {
    ses.once('select-hid-device', (event, details, callback) => {
      event.preventDefault();
      callback(value);
    });
    count = journal().length;
    request();
    await received(count + 1);
    expect(`answered ${JSON.stringify(value)}`, lastEntry(),
      `devices ${origin} `);
  }

  // A second request of the frame ends the first with nothing.
  const pending = [];
  ses.on('select-hid-device', (event, details, callback) => {
    event.preventDefault();
    pending.push(callback);
  });
  count = journal().length;
  request();
  await until('first pending', () => pending.length === 1);
  request();
  await until('second pending', () => pending.length === 2);
  expect('replaced', journal().slice(count), [`devices ${origin} `]);
  pending[1]('pad');
  await received(count + 2);
  expect('second request', lastEntry(), `devices ${origin} pad-1,pad-2`);
  ses.removeAllListeners('select-hid-device');

  // A throwing listener answers nothing; the request ends when the frame
  // goes.
  ses.once('select-hid-device', (event) => {
    event.preventDefault();
    throw new Error('listener failed');
  });
  count = journal().length;
  request();
  await until('thrown', () => thrown.length);
  await tick();
  expect('open after throw', journal().length, count);
  window.destroy();
  await received(count + 1);
  expect('frame gone', lastEntry(), `devices ${origin} `);
  expect('thrown', thrown, ['listener failed']);
  finish();
});
