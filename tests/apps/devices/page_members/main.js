// A real page's navigator.serial, navigator.usb, navigator.hid and
// navigator.bluetooth calls in a renderer child, answered by the application's select events.
// Prints each failed check and exits 1 when any failed, "ok" otherwise.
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
const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end('<!doctype html><title>devices</title><body>page</body>');
});
const failureOf = '.catch((error) => [error.constructor.name, error.name, ' +
  'error.message])';

async function checkSerial(ses, run, origin) {
  const cable = controls.addSerialPort({ path: '/dev/ttyUSB2',
    vendorId: 0x10c4, productId: 0xea60, displayName: 'CP2102' });
  controls.addSerialPort({ path: '/dev/ttyS0' });
  let offered = null;
  ses.once('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    offered = ports.map((port) => port.portName);
    callback(cable);
  });
  expect('chosen port', await run(`navigator.serial.requestPort(
      {filters: [{usbVendorId: 0x10c4}]}).then((port) => {
        window.chosenPort = port;
        return [port instanceof SerialPort,
                Object.entries(port.getInfo()).sort()];
      })`), [true, [['usbProductId', 0xea60], ['usbVendorId', 0x10c4]]]);
  expect('filtered', offered, ['ttyUSB2']);
  expect('journal', controls.serialJournal().slice(-1),
    [`port ${origin} ${cable}`]);
  expect('permitted ports', await run(`navigator.serial.getPorts()
      .then((ports) => ports.map((port) => port === window.chosenPort))`),
  [true]);

  ses.once('select-serial-port', (event, ports, webContents, callback) => {
    event.preventDefault();
    callback('');
  });
  const none = ['DOMException', 'NotFoundError', 'No port selected by the user.'];
  expect('no port', await run(`navigator.serial.requestPort()${failureOf}`),
    none);
  expect('unheard', await run(`navigator.serial.requestPort()${failureOf}`),
    none);
  const count = controls.serialJournal().length;
  expect('product without vendor', (await run(`navigator.serial
      .requestPort({filters: [{usbProductId: 1}]})${failureOf}`)).slice(0, 2),
  ['TypeError', 'TypeError']);
  expect('bad filter stays in the page', controls.serialJournal().length,
    count);
}

async function checkUsb(ses, run, origin) {
  controls.addUsbDevice({ guid: 'u-key', vendorId: 0x1050, productId: 0x407,
    productName: 'Key', manufacturerName: 'Maker', serialNumber: 'K1',
    interfaceClasses: [0xff] });
  controls.addUsbDevice({ guid: 'u-bare', vendorId: 0x0781, productId: 1,
    interfaceClasses: [0xff] });
  let offered = null;
  ses.once('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    offered = details.deviceList.map((device) => device.deviceId);
    callback('u-key');
  });
  expect('chosen device', await run(`navigator.usb.requestDevice(
      {filters: [{vendorId: 0x1050}]}).then((device) => {
        window.chosenDevice = device;
        return [device instanceof USBDevice, device.vendorId,
                device.productId, device.productName,
                device.manufacturerName, device.serialNumber];
      })`), [true, 0x1050, 0x407, 'Key', 'Maker', 'K1']);
  expect('filtered', offered, ['u-key']);
  expect('journal', controls.usbJournal().slice(-1),
    [`device ${origin} u-key`]);
  expect('permitted devices', await run(`navigator.usb.getDevices()
      .then((devices) => devices.map((d) => d === window.chosenDevice))`),
  [true]);

  ses.once('select-usb-device', (event, details, callback) => {
    event.preventDefault();
    callback('');
  });
  expect('no device', await run(`navigator.usb.requestDevice(
      {filters: []})${failureOf}`),
  ['DOMException', 'NotFoundError', 'No device selected.']);
  for (const [label, args] of [['no options', ''], ['no filters', '{}'],
    ['protocol without subclass', '{filters: [{classCode: 3, protocolCode: 1}]}']]) {
    expect(label, (await run(`navigator.usb.requestDevice(${args})` +
      failureOf)).slice(0, 2), ['TypeError', 'TypeError']);
  }
}

async function checkHid(ses, run, origin) {
  const pad = { vendorId: 0x1234, productId: 1, productName: 'Pad',
    serialNumber: 'S1', physicalDeviceId: 'pad',
    collections: [{ usagePage: 1, usage: 5, type: 1,
      inputReports: [{ reportId: 1, items: [{ usages: [{ usagePage: 9,
        usage: 1 }], reportSize: 1, reportCount: 8, logicalMaximum: 1 }] }],
      children: [{ usagePage: 1, usage: 0x30, type: 0 }] }] };
  controls.addHidDevice({ ...pad, guid: 'pad-1' });
  controls.addHidDevice({ ...pad, guid: 'pad-2',
    collections: [{ usagePage: 1, usage: 2, type: 1 }] });
  controls.addHidDevice({ guid: 'stick-1', vendorId: 0x5555, productId: 7,
    productName: 'Stick', serialNumber: 'T1',
    collections: [{ usagePage: 1, usage: 4, type: 1 }] });
  let offered = null;
  ses.once('select-hid-device', (event, details, callback) => {
    event.preventDefault();
    offered = details.deviceList.map((device) => device.deviceId);
    callback('pad');
  });
  expect('chosen interfaces', await run(`navigator.hid.requestDevice(
      {filters: [{vendorId: 0x1234}, {usagePage: 0xff00}]}).then((devices) => {
        window.pads = devices;
        const [first] = devices;
        const [collection] = first.collections;
        return [devices.length, first instanceof HIDDevice, first.vendorId,
                first.productId, first.productName, first.opened,
                collection.usagePage, collection.usage, collection.type,
                collection.children[0].usage,
                collection.inputReports[0].reportId,
                collection.inputReports[0].items[0].usages,
                collection.inputReports[0].items[0].reportCount,
                Object.isFrozen(collection), devices[1].collections[0].usage];
      })`), [2, true, 0x1234, 1, 'Pad', false, 1, 5, 1, 0x30, 1,
    [0x00090001], 8, true, 2]);
  expect('filtered', offered, ['pad']);
  expect('journal', controls.hidJournal().slice(-1),
    [`devices ${origin} pad-1,pad-2`]);
  expect('permitted interfaces', await run(`navigator.hid.getDevices()
      .then((devices) => devices.map((d) => window.pads.indexOf(d)))`),
  [0, 1]);

  // Connects and disconnects of what the origin may use, with the page's
  // own objects; a device it holds no grant on stays unheard.
  await run(`window.hidEvents = [];
      navigator.hid.addEventListener('connect', (event) => hidEvents.push(
          ['connect', event.device.productName,
           event instanceof HIDConnectionEvent]));
      navigator.hid.ondisconnect = (event) => hidEvents.push(
          ['disconnect', window.pads.indexOf(event.device)]);
      true`);
  controls.removeHidDevice('pad-2');
  controls.addHidDevice({ guid: 'other-1', vendorId: 0x6666, productId: 1,
    productName: 'Other', serialNumber: 'O1',
    collections: [{ usagePage: 1, usage: 6, type: 1 }] });
  controls.addHidDevice({ ...pad, guid: 'pad-3' });
  const events = async (count) => {
    for (let i = 0; i < 300; ++i) {
      const heard = await run('hidEvents');
      if (heard.length >= count) return heard;
      await tick();
    }
    return run('hidEvents');
  };
  expect('device events', await events(2),
    [['disconnect', 1], ['connect', 'Pad', true]]);

  expect('forget', await run(`window.pads[0].forget().then(() => 'gone')`),
    'gone');
  expect('forget journal', controls.hidJournal().slice(-1),
    [`forgot ${origin} pad-1`]);

  expect('unheard request', await run(`navigator.hid.requestDevice(
      {filters: []}).then((devices) => devices.length)`), 0);
  ses.setPermissionCheckHandler((contents, permission) => permission !== 'hid');
  expect('refused', await run(`navigator.hid.requestDevice({filters: []})
      ${failureOf}`), ['DOMException', 'SecurityError', 'Access denied.']);
  ses.setPermissionCheckHandler(null);
  const count = controls.hidJournal().length;
  for (const [label, args, message] of [
    ['no options', '', '1 argument required, but only 0 present.'],
    ['no filters', '{}', "Failed to read the 'filters' property from " +
      "'HIDDeviceRequestOptions': Required member is undefined."],
    ['empty filter', '{filters: [{}]}',
      'A filter must provide a property to filter by.'],
    ['product without vendor', '{filters: [{productId: 1}]}',
      'A filter containing a productId must also contain a vendorId.'],
    ['usage without page', '{filters: [{usage: 1}]}',
      'A filter containing a usage must also contain a usagePage.'],
    ['empty exclusions', '{filters: [], exclusionFilters: []}',
      "'exclusionFilters', if present, must contain at least one filter."],
    ['vendor out of range', '{filters: [{vendorId: 0x10000}]}',
      "The 'vendorId' value 65536 is out of range."],
  ]) {
    expect(label, await run(`navigator.hid.requestDevice(${args})` +
      failureOf), ['TypeError', 'TypeError',
      `Failed to execute 'requestDevice' on 'HID': ${message}`]);
  }
  expect('bad filters stay in the page', controls.hidJournal().length, count);
}

async function checkBluetooth(window, run, origin) {
  const contents = window.webContents;
  const { processId, routingId } = contents.mainFrame;
  // The application answers once discovery finds the band.
  let choice = 'band-id';
  contents.on('select-bluetooth-device', (event, devices, callback) => {
    event.preventDefault();
    if (devices.length) callback(choice);
  });
  const ask = async (code) => {
    const result = run(code);
    for (let i = 0; i < 300 && !controls.findBluetoothDevice(processId,
      routingId, 'band-id', false, 'Band'); ++i) {
      await tick();
    }
    return result;
  };
  expect('chosen device', await ask(`navigator.bluetooth.requestDevice(
      {acceptAllDevices: true}).then((device) => [
        device instanceof BluetoothDevice, device.id, device.name])`),
  [true, 'band-id', 'Band']);
  expect('journal', controls.bluetoothJournal().slice(-1),
    [`selected ${origin} band-id`]);
  choice = '';
  expect('cancelled', await ask(`navigator.bluetooth.requestDevice(
      {filters: [{name: 'Band'}]})${failureOf}`),
  ['DOMException', 'NotFoundError',
    'User cancelled the requestDevice() chooser.']);
  expect('neither filters nor all', (await run(
    `navigator.bluetooth.requestDevice({})${failureOf}`)).slice(0, 2),
  ['TypeError', 'TypeError']);
  await checkBluetoothFilters(contents, run, origin);
}

// What the request's filters let through to the application's list, and
// the services the page may then use.
async function checkBluetoothFilters(contents, run, origin) {
  const { processId, routingId } = contents.mainFrame;
  const uuid = (alias) => `0000${alias}-0000-1000-8000-00805f9b34fb`;
  const found = [
    ['band-id', 'Band', { uuids: [uuid('180d')],
      manufacturerData: { 0x4c: [1, 2, 3] } }],
    ['watch-id', 'Watch 2', { uuids: [uuid('180f')] }],
    ['tag-id', 'Tag', { manufacturerData: { 0x59: [0xaa, 0x10] } }],
  ];
  let offered = null;
  let answering = false;
  contents.removeAllListeners('select-bluetooth-device');
  contents.on('select-bluetooth-device', (event, devices, callback) => {
    event.preventDefault();
    offered = devices.map((device) => device.deviceId);
    if (answering) callback(offered.length ? offered[0] : '');
  });
  const choose = async (options) => {
    offered = null;
    answering = false;
    const result = run(`navigator.bluetooth.requestDevice(${options})
        .then((device) => device.id)${failureOf}`);
    const [first, ...rest] = found;
    for (let i = 0; i < 300 && !controls.findAdvertisingBluetoothDevice(
      processId, routingId, ...first); ++i) {
      await tick();
    }
    for (const device of rest) {
      controls.findAdvertisingBluetoothDevice(processId, routingId, ...device);
    }
    answering = true;
    controls.showBluetoothDiscoveryState(processId, routingId, 2);
    const chosen = await result;
    return [offered, typeof chosen === 'string' ? chosen : chosen[1]];
  };
  const table = [
    ['a service by name', "{filters: [{services: ['heart_rate']}]}",
      [['band-id'], 'band-id']],
    ['a service by alias', '{filters: [{services: [0x180f]}]}',
      [['watch-id'], 'watch-id']],
    ['a name prefix', "{filters: [{namePrefix: 'Wat'}]}",
      [['watch-id'], 'watch-id']],
    ['either of two names', "{filters: [{name: 'Tag'}, {name: 'Band'}]}",
      [['band-id', 'tag-id'], 'band-id']],
    ['masked data', '{filters: [{manufacturerData: [{companyIdentifier: ' +
      '0x59, dataPrefix: new Uint8Array([0xab]), mask: new Uint8Array(' +
      '[0xfe])}]}]}', [['tag-id'], 'tag-id']],
    ['data that differs', '{filters: [{manufacturerData: [{' +
      'companyIdentifier: 0x4c, dataPrefix: new Uint8Array([1, 3])}]}]}',
    [[], 'NotFoundError']],
    ['every part must match', "{filters: [{services: ['heart_rate'], " +
      "namePrefix: 'Wat'}]}", [[], 'NotFoundError']],
    ['all devices', "{acceptAllDevices: true}",
      [['band-id', 'tag-id', 'watch-id'], 'band-id']],
  ];
  for (const [label, options, expected] of table) {
    expect(`filter: ${label}`, await choose(options), expected);
  }
  expect('services of a filtered choice', (await choose(
    "{filters: [{services: ['heart_rate']}], optionalServices: " +
    "[0x180f, 'heart_rate']}"))[1], 'band-id');
  expect('allowed services', controls.bluetoothJournal().slice(-1),
    [`selected ${origin} band-id ${uuid('180d')},${uuid('180f')}`]);

  const count = controls.bluetoothJournal().length;
  const bad = (message) => ['TypeError', 'TypeError',
    `Failed to execute 'requestDevice' on 'Bluetooth': ${message}`];
  const invalid = (name) => bad(`Invalid Service name: '${name}'. It must ` +
    'be a valid UUID alias (e.g. 0x1234), UUID (lowercase hex characters ' +
    "e.g. '00001234-0000-1000-8000-00805f9b34fb'), or recognized standard " +
    "name of a GATT service, e.g. 'alert_notification'.");
  for (const [label, options, expected] of [
    ['no filters', '{filters: []}',
      bad("'filters' member must be non-empty to find any devices.")],
    ['an empty filter', '{filters: [{}]}',
      bad('A filter must restrict the devices in some way.')],
    ['no services', '{filters: [{services: []}]}',
      bad("'services', if present, must contain at least one service.")],
    ['an empty prefix', "{filters: [{namePrefix: ''}]}",
      bad("'namePrefix', if present, must be non-empty.")],
    ['a long name', "{filters: [{name: 'x'.repeat(249)}]}",
      bad("A device name can't be longer than 248 bytes.")],
    ['a long prefix in bytes', "{filters: [{namePrefix: '\u00e9'.repeat(125)}]}",
      bad("A device name prefix can't be longer than 248 bytes.")],
    ['no data', '{filters: [{manufacturerData: []}]}',
      bad("'manufacturerData', if present, must be non-empty to filter " +
        'devices.')],
    ['a mask of another size', '{filters: [{manufacturerData: [{' +
      'companyIdentifier: 1, dataPrefix: new Uint8Array([1]), mask: ' +
      'new Uint8Array([1, 2])}]}]}',
    bad("'dataPrefix' size does not match 'mask' size.")],
    ['a company twice', '{filters: [{manufacturerData: [{' +
      'companyIdentifier: 0x4c}, {companyIdentifier: 0x4c}]}]}',
    bad("Company identifier '0x004c' already exists.")],
    ['an unknown service', "{filters: [{services: ['Heart_Rate']}]}",
      invalid('Heart_Rate')],
    ['an upper-case id', '{acceptAllDevices: true, optionalServices: ' +
      "['0000180D-0000-1000-8000-00805F9B34FB']}",
    invalid('0000180D-0000-1000-8000-00805F9B34FB')],
    ['filters and all', "{acceptAllDevices: true, filters: [{name: 'a'}]}",
      bad("Either 'filters' should be present or 'acceptAllDevices' should " +
        'be true, but not both.')],
  ]) {
    expect(label, await run(`navigator.bluetooth.requestDevice(${options})` +
      failureOf), expected);
  }
  expect('bad options stay in the page', controls.bluetoothJournal().length,
    count);
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const ses = session.fromPartition('');
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`${origin}/page.html`, {});
  });
  const run = (code) => window.webContents.mainFrame.runScriptInWindow(code);
  expect('members', await run(`['serial', 'usb', 'hid', 'bluetooth']
      .map((name) => typeof navigator[name])`),
  ['object', 'object', 'object', 'object']);
  await checkSerial(ses, run, origin);
  await checkUsb(ses, run, origin);
  await checkHid(ses, run, origin);
  await checkBluetooth(window, run, origin);
  fs.rmSync(emptyTree, { recursive: true, force: true });
  finish();
});
