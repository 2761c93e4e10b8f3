// A page's serial-port and USB requests in a renderer child, played by the
// device test controls over an empty device tree: what the session's
// listeners get, what the page receives, the device and class hooks'
// questions, revoked grants and held-back devices. Prints each failed
// check and exits 1 when any failed, "ok" otherwise.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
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

// The machine's own ports and devices stay out of the checks.
const emptyTree = fs.mkdtempSync(path.join(os.tmpdir(), 'devices-'));
controls.setSysfsRoot(emptyTree);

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

const open = async (url) => {
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  return window;
};

// Journals of what pages received, read as they grow.
const journalOf = (read) => ({
  length: () => read().length,
  last: () => read()[read().length - 1],
  since: (count) => read().slice(count),
  wait: (count) => until(`journal of ${count}`, () => read().length >= count),
});

const kSpp = '00001101-0000-1000-8000-00805f9b34fb';
const kOther = '0000abcd-0000-1000-8000-00805f9b34fb';
const kBlockedService = '0000dead-0000-1000-8000-00805f9b34fb';

async function checkSerial(ses, window, origin, otherWindow) {
  const frame = window.webContents.mainFrame;
  const { processId, routingId } = frame;
  const journal = journalOf(() => controls.serialJournal());
  const request = (filters = [], allowed = []) =>
    controls.requestSerialPort(processId, routingId, filters, allowed);
  const permitted = async (target = frame) => {
    const count = journal.length();
    controls.getSerialPorts(target.processId, target.routingId);
    await journal.wait(count + 1);
    return journal.last();
  };
  const consoleLines = [];
  window.webContents.on('page-console-log', (event) =>
    consoleLines.push([event.level, event.message]));

  const cable = controls.addSerialPort({ path: '/dev/ttyUSB2',
    deviceInstanceId: 'pci0000:00/usb1/1-2/1-2:1.0/ttyUSB2',
    vendorId: 0x10c4, productId: 0xea60, displayName: 'CP2102',
    serialNumber: '0001' });
  const bare = controls.addSerialPort({ path: '/dev/ttyUSB10',
    deviceInstanceId: 'pci0000:00/usb1/1-3/1-3:1.0/ttyUSB10',
    vendorId: 0x0403, productId: 0x6001, displayName: '', serialNumber: '' });
  const legacy = controls.addSerialPort({ path: '/dev/ttyS0' });
  controls.addSerialPort({ path: '/dev/ttyUSB5', vendorId: 0x1a86,
    productId: 0x7523, displayName: 'CH340', serialNumber: 'X9' });
  controls.blockSerialPort({ vendorId: 0x1a86, productId: 0x7523 });
  const headset = controls.addSerialPort({ path: '/dev/rfcomm1',
    bluetoothServiceClassId: kOther, displayName: 'Headset' });
  controls.addSerialPort({ path: '/dev/rfcomm2',
    bluetoothServiceClassId: kBlockedService, displayName: 'Old' });
  controls.blockSerialPort({ bluetoothServiceClassId: kBlockedService });

  // The listener gets the offered ports sorted by name, with the page's
  // contents, and picks the cable.
  let seen = null;
  ses.once('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    seen = { ports, same: webContents === window.webContents };
    callback(cable);
  });
  let count = journal.length();
  request();
  await journal.wait(count + 1);
  expect('granted port', journal.last(), `port ${origin} ${cable}`);
  expect('offered', seen && [seen.ports.map((p) => p.portName), seen.same],
    [['ttyS0', 'ttyUSB10', 'ttyUSB2'], true]);
  const byId = (id) => seen && seen.ports.find((p) => p.portId === id);
  expect('port object', byId(cable), { portId: cable, portName: 'ttyUSB2',
    displayName: 'CP2102', vendorId: '4292', productId: '60000',
    serialNumber: '0001',
    deviceInstanceId: 'pci0000:00/usb1/1-2/1-2:1.0/ttyUSB2' });
  expect('empty members left out', byId(bare) && Object.keys(byId(bare)),
    ['portId', 'portName', 'vendorId', 'productId', 'deviceInstanceId']);
  expect('bare port object', byId(legacy), { portId: legacy,
    portName: 'ttyS0' });
  await until('console lines', () => consoleLines.length >= 2);
  expect('held back', consoleLines.slice(0, 2), [
    ['info', 'Chooser dialog is not displaying a blocked port: ' +
      `vendorId=${0x1a86}, productId=${0x7523}, name='CH340', serial='X9'`],
    ['info', 'Chooser dialog is not displaying a blocked port: ' +
      `bluetoothServiceClassId=${kBlockedService}, name='Old'`]]);

  // A port granted in this run is permitted without the device hook, for
  // that origin only; ports that cannot be remembered never reach it.
  expect('permitted', await permitted(), `permitted ${origin} ${cable}`);
  const hookCalls = [];
  ses.setDevicePermissionHandler((details) => {
    hookCalls.push(details);
    return details.device.name === 'Headset';
  });
  expect('hooked', await permitted(),
    `permitted ${origin} ${cable},${headset}`);
  expect('hook questions', hookCalls, [{
    device: { deviceId: '/dev/rfcomm1', name: 'Headset' },
    deviceType: 'serial', origin }]);
  const otherOrigin = new URL(otherWindow.webContents.getURL()).origin;
  expect('other origin', await permitted(otherWindow.webContents.mainFrame),
    `permitted ${otherOrigin} ${headset}`);
  ses.setDevicePermissionHandler(null);

  // Forgetting undoes the grant.
  controls.forgetSerialPort(processId, routingId, cable);
  expect('forgot', journal.last(), `forgot ${origin} ${cable}`);
  expect('after forget', await permitted(), `permitted ${origin} `);

  // Without a listener, no port at once.
  count = journal.length();
  request();
  await journal.wait(count + 1);
  expect('unheard', journal.last(), `port ${origin} `);

  // Answers naming no offered port give none; a non-string throws and
  // leaves the answer open.
  for (const value of ['', 'unknown']) {
    ses.once('select-serial-port', (event, ports, webContents, callback) => {
      event.preventDefault();
      callback(value);
    });
    count = journal.length();
    request();
    await journal.wait(count + 1);
    expect(`answered ${JSON.stringify(value)}`, journal.last(),
      `port ${origin} `);
  }
  let thrown = null;
  ses.once('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    try {
      callback(5);
    } catch (error) {
      thrown = `${error.constructor.name}: ${error.message}`;
    }
    callback(legacy);
    callback(cable);
  });
  count = journal.length();
  request();
  await journal.wait(count + 1);
  expect('non-string', [thrown, journal.last()],
    ['TypeError: The port id must be a string.', `port ${origin} ${legacy}`]);

  // While the choice is open ports come and go; a removed port's id then
  // gives none.
  const events = [];
  ses.on('serial-port-added', (event, port, webContents) =>
    events.push(['added', port.portName, webContents === window.webContents]));
  ses.on('serial-port-removed', (event, port, webContents) =>
    events.push(['removed', port.portName,
      webContents === window.webContents]));
  let answer = null;
  ses.once('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    answer = callback;
  });
  count = journal.length();
  request([{ usbVendorId: 0x0403 }]);
  await until('open choice', () => answer);
  controls.addSerialPort({ path: '/dev/ttyUSB7', vendorId: 0x0403,
    productId: 1 });
  controls.addSerialPort({ path: '/dev/ttyUSB8', vendorId: 0x9999,
    productId: 1 });
  controls.removeSerialPort(bare);
  await until('came and went', () => events.length >= 2);
  await tick();
  expect('came and went', events,
    [['added', 'ttyUSB7', true], ['removed', 'ttyUSB10', true]]);
  answer(bare);
  await journal.wait(count + 1);
  expect('removed port chosen', journal.last(), `port ${origin} `);

  // A second request ends the first with none.
  const pending = [];
  ses.on('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    pending.push(callback);
  });
  count = journal.length();
  request();
  await until('first pending', () => pending.length === 1);
  request();
  await until('second pending', () => pending.length === 2);
  expect('replaced', journal.since(count), [`port ${origin} `]);
  pending[1](legacy);
  await journal.wait(count + 2);
  expect('second request', journal.last(), `port ${origin} ${legacy}`);

  // Bluetooth-only requests with allowed services ask for the adapter
  // first, and list again once it is powered.
  pending.length = 0;
  const requests = controls.bluetoothAdapterRequests();
  request([{ bluetoothServiceClassId: kOther }], [kOther]);
  await until('bluetooth pending', () => pending.length === 1);
  expect('adapter asked', controls.bluetoothAdapterRequests(), requests + 1);
  controls.setBluetoothPowered(true);
  await until('listed again', () => pending.length === 2);
  count = journal.length();
  pending[1](headset);
  await journal.wait(count + 1);
  expect('bluetooth port', journal.last(), `port ${origin} ${headset}`);
  ses.removeAllListeners('select-serial-port');
  ses.removeAllListeners('serial-port-added');
  ses.removeAllListeners('serial-port-removed');

  // The check hook decides whether a page may ask at all.
  const checked = [];
  ses.setPermissionCheckHandler((webContents, permission) => {
    checked.push(permission);
    return permission !== 'serial';
  });
  count = journal.length();
  request();
  expect('refused', [journal.last(), checked.includes('serial')],
    [`refused ${origin}`, true]);
  ses.setPermissionCheckHandler(null);

  // A request still open ends with none when its window goes.
  let held = false;
  ses.once('select-serial-port', (event) => {
    event.preventDefault();
    held = true;
  });
  const other = otherWindow.webContents.mainFrame;
  count = journal.length();
  controls.requestSerialPort(other.processId, other.routingId, [], []);
  await until('held', () => held);
  otherWindow.destroy();
  await journal.wait(count + 1);
  expect('window gone', journal.last(), `port ${otherOrigin} `);
}

async function checkUsb(ses, window, origin) {
  const frame = window.webContents.mainFrame;
  const { processId, routingId } = frame;
  const journal = journalOf(() => controls.usbJournal());
  const request = (filters = [], exclusions = []) =>
    controls.requestUsbDevice(processId, routingId, filters, exclusions);
  const permitted = async () => {
    const count = journal.length();
    controls.getUsbDevices(processId, routingId);
    await journal.wait(count + 1);
    return journal.last();
  };

  controls.addUsbDevice({ guid: 'u-key', vendorId: 0x1050, productId: 0x407,
    productName: 'Key', manufacturerName: 'Maker', serialNumber: 'K1',
    usbVersion: [2, 1, 0], deviceVersion: [5, 4, 3],
    interfaceClasses: [3, 0xff] });
  controls.addUsbDevice({ guid: 'u-stick', vendorId: 0x0781,
    productId: 0x5567, productName: 'Stick', interfaceClasses: [8] });
  controls.addUsbDevice({ guid: 'u-combo', vendorId: 0x0781, productId: 1,
    productName: 'Combo', interfaceClasses: [8, 3] });
  controls.addUsbDevice({ guid: 'u-blocked', vendorId: 0x2222,
    productId: 3, serialNumber: 'B1', interfaceClasses: [0xff] });
  controls.blockUsbDevice(0x2222, 3);

  // Two lists asked before the first enumeration come in order.
  controls.holdUsbEnumerations(true);
  let count = journal.length();
  controls.getUsbDevices(processId, routingId);
  controls.getUsbDevices(processId, routingId);
  await tick();
  expect('held', journal.length(), count);
  controls.holdUsbEnumerations(false);
  await journal.wait(count + 2);
  expect('first lists', journal.since(count),
    [`permitted ${origin} `, `permitted ${origin} `]);

  // The selection carries the matching devices and the page's frame; the
  // choice is granted before the page hears it.
  let selection = null;
  ses.once('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    selection = details;
    callback('u-combo');
  });
  count = journal.length();
  request();
  await journal.wait(count + 1);
  expect('chosen', journal.last(), `device ${origin} u-combo`);
  expect('selection', selection && [Object.keys(selection),
    selection.deviceList.map((d) => d.deviceId), selection.frame === frame],
  [['deviceList', 'frame'], ['u-combo', 'u-key'], true]);
  const key = selection && selection.deviceList[1];
  expect('device record', key, { productName: 'Key', vendorId: 0x1050,
    productId: 0x407, manufacturerName: 'Maker', serialNumber: 'K1',
    deviceId: 'u-key', usbVersionMajor: 2, usbVersionMinor: 1,
    usbVersionSubminor: 0, deviceClass: 0, deviceSubclass: 0,
    deviceProtocol: 0, deviceVersionMajor: 5, deviceVersionMinor: 4,
    deviceVersionSubminor: 3 });

  // A device without a serial number is granted for this run, whatever
  // the device hook says; one with a serial number goes through the
  // stored grants and the hook.
  expect('ephemeral', await permitted(), `permitted ${origin} u-combo`);
  ses.setDevicePermissionHandler(() => false);
  expect('ephemeral beats the hook', await permitted(),
    `permitted ${origin} u-combo`);
  ses.setDevicePermissionHandler(null);
  ses.once('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    callback('u-key');
  });
  count = journal.length();
  request([{ vendorId: 0x1050 }]);
  await journal.wait(count + 1);
  expect('stored grant', await permitted(),
    `permitted ${origin} u-combo,u-key`);
  const hookCalls = [];
  ses.setDevicePermissionHandler((details) => {
    hookCalls.push([details.deviceType, details.device.deviceId]);
    return false;
  });
  expect('hook decides', await permitted(), `permitted ${origin} u-combo`);
  expect('hook questions', hookCalls, [['usb', 'u-key']]);
  ses.setDevicePermissionHandler(null);

  // Opening passes the protected classes, or what the class hook leaves.
  controls.openUsbDevice(processId, routingId, 'u-key');
  const classHook = [];
  ses.setUSBProtectedClassesHandler((details) => {
    classHook.push(details.protectedClasses.length);
    return details.protectedClasses.filter((name) => name !== 'hid');
  });
  controls.openUsbDevice(processId, routingId, 'u-key');
  ses.setUSBProtectedClassesHandler(() => {
    throw new Error('hook failed');
  });
  controls.openUsbDevice(processId, routingId, 'u-key');
  ses.setUSBProtectedClassesHandler(null);
  controls.openUsbDevice(processId, routingId, 'u-blocked');
  expect('opened', [controls.usbOpenJournal(), classHook], [[
    'open u-key 1,3,8,11,14,16,224', 'open u-key 1,8,11,14,16,224',
    'open u-key 1,3,8,11,14,16,224'], [7]]);
  expect('blocked refused', journal.last(), `refused ${origin}`);

  // Forgetting tells the session, also without a grant.
  const revoked = [];
  ses.on('usb-device-revoked', (event, details) =>
    revoked.push([Object.keys(details), details.device.deviceId,
      details.origin]));
  controls.forgetUsbDevice(processId, routingId, 'u-combo');
  controls.forgetUsbDevice(processId, routingId, 'u-combo');
  expect('revoked', revoked, [[['device', 'origin'], 'u-combo', origin],
    [['device', 'origin'], 'u-combo', origin]]);
  expect('after forget', await permitted(), `permitted ${origin} u-key`);

  // A lost connection answers waiting lists with nothing; the next list
  // connects again.
  controls.dropUsbConnection();
  await tick();
  controls.holdUsbEnumerations(true);
  count = journal.length();
  controls.getUsbDevices(processId, routingId);
  await tick();
  controls.dropUsbConnection();
  await journal.wait(count + 1);
  controls.holdUsbEnumerations(false);
  expect('connection lost', journal.last(), `permitted ${origin} `);
  expect('connected again', await permitted(), `permitted ${origin} u-key`);

  // No listener: none at once. No match: an empty selection.
  count = journal.length();
  request();
  await journal.wait(count + 1);
  expect('unheard', journal.last(), `device ${origin} `);
  let empty = null;
  ses.once('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    empty = details.deviceList;
    callback(7);
  });
  count = journal.length();
  request([{ vendorId: 0x9999 }]);
  await journal.wait(count + 1);
  expect('no match', [empty, journal.last()], [[], `device ${origin} `]);

  // While the choice is open: matching arrivals and every removal.
  const events = [];
  ses.on('usb-device-added', (event, device, webContents) =>
    events.push(['added', device.deviceId,
      webContents === window.webContents]));
  ses.on('usb-device-removed', (event, device, webContents) =>
    events.push(['removed', device.deviceId,
      webContents === window.webContents]));
  const pending = [];
  ses.on('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    pending.push(callback);
  });
  count = journal.length();
  request([{ vendorId: 0x0781 }]);
  await until('open choice', () => pending.length === 1);
  controls.addUsbDevice({ guid: 'u-other', vendorId: 0x9999, productId: 1,
    interfaceClasses: [0xff] });
  controls.addUsbDevice({ guid: 'u-new', vendorId: 0x0781, productId: 2,
    interfaceClasses: [0xff] });
  controls.removeUsbDevice('u-other');
  await until('came and went', () => events.length >= 2);
  await tick();
  expect('came and went', events,
    [['added', 'u-new', true], ['removed', 'u-other', true]]);

  // A second request ends the first; the frame going ends the second.
  request([{ vendorId: 0x0781 }]);
  await until('second pending', () => pending.length === 2);
  expect('replaced', journal.since(count), [`device ${origin} `]);
  window.destroy();
  await journal.wait(count + 2);
  expect('frame gone', journal.last(), `device ${origin} `);
  pending[1]('u-new');
  await tick();
  expect('late answer', journal.length(), count + 2);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const origin = `http://127.0.0.1:${port}`;
  const ses = session.fromPartition('');
  const window = await open(`${origin}/page.html`);
  const otherWindow = await open(`http://localhost:${port}/page.html`);
  await checkSerial(ses, window, origin, otherWindow);
  await checkUsb(ses, window, origin);
  fs.rmSync(emptyTree, { recursive: true, force: true });
  finish();
});
