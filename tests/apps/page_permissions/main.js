// A page's permission requests and questions in a renderer child, decided
// by the session's hooks: what each hook is called with, how the answer
// function reads its argument, what the page gets on either answer, and
// what the setters take. Prints each failed check and exits 1 when any
// failed, "ok" otherwise.
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');
const http = require('http');
const path = require('path');
const { app, clipboard, desktopCapturer, ipc, session, WebPageWindow } =
  require('vireo');
const controls = process._linkedBinding('session_test');

const failures = [];
// JSON with each object's keys sorted: values carried out of native
// records keep no key order.
const sorted = (value) => JSON.stringify(value, (key, item) =>
  (item && typeof item === 'object' && !Array.isArray(item)
    ? Object.fromEntries(Object.entries(item).sort()) : item));
const expect = (name, actual, expected) => {
  if (sorted(actual) !== sorted(expected)) {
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

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html' });
  response.end('<!doctype html><title>permissions</title><body>page</body>');
});

// Each page member, the hook's name for it, and what the page's call
// gives when granted and when refused.
const kRequests = [
  ['notifications', 'Notification.requestPermission()', 'granted', 'denied'],
  ['midiSysex', `navigator.requestMIDIAccess({sysex: true})
      .then((access) => access.sysexEnabled, (error) => error.name)`,
  true, 'NotAllowedError'],
  ['fullscreen', `document.body.requestFullscreen()
      .then(() => document.fullscreenElement === document.body,
            (error) => error.name)`, true, 'TypeError'],
  ['pointerLock', `document.body.requestPointerLock()
      .then(() => document.pointerLockElement === document.body,
            (error) => error.name)`, true, 'NotAllowedError'],
  ['keyboardLock', `navigator.keyboard.lock()
      .then(() => true, (error) => error.name)`, true, 'NotAllowedError'],
  ['clipboardSanitizedWrite', `navigator.clipboard.writeText('from page')
      .then(() => true, (error) => error.name)`, true, 'NotAllowedError'],
  ['clipboardRead', `navigator.clipboard.readText()
      .then((text) => text, (error) => error.name)`,
  'from page', 'NotAllowedError'],
];
const kSetters = ['setPermissionRequestHandler', 'setPermissionCheckHandler',
  'setDevicePermissionHandler', 'setUSBProtectedClassesHandler',
  'setBluetoothPairingHandler'];

const typeErrorOf = (code) => {
  try {
    code();
    return 'nothing';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};
const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/page.html`;
  const ses = session.fromPartition('');
  const window = new WebPageWindow({ show: false });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(url, {});
  });
  const run = (code) => window.webContents.mainFrame.runScriptInWindow(code);

  // The setters: a function or null; anything else throws and keeps the
  // hook that was there.
  for (const setter of kSetters) {
    for (const [label, value] of [['undefined', undefined], ['5', 5],
      ['object', {}]]) {
      expect(`${setter}(${label})`, typeErrorOf(() => ses[setter](value)),
        'TypeError: Must pass null or function');
    }
    expect(`${setter}()`, typeErrorOf(() => ses[setter]()).split(':')[0],
      'TypeError');
    expect(`${setter}(null)`, typeErrorOf(() => ses[setter](null)),
      'nothing');
  }

  // A clipboard read needs the user's activation and the browser's yes,
  // which the check hook gives as 'guardedFeature'.
  const request = (name, code) =>
    window.webContents.mainFrame.runScriptInWindow(code,
      name === 'clipboardRead');
  ses.setPermissionCheckHandler((contents, name) => name === 'guardedFeature');

  // Unhooked, the page's requests are granted.
  for (const [name, code, granted] of kRequests) {
    expect(`unhooked ${name}`, await request(name, code), granted);
  }

  // Hooked: the hook decides, with the contents, the name and the frame.
  let answerWith = null;
  const calls = [];
  ses.setPermissionRequestHandler((contents, name, answer, details) => {
    calls.push({ name, details, same: contents === window.webContents,
      answer: typeof answer });
    answerWith(answer);
  });
  for (const [name, code, granted, refused] of kRequests) {
    for (const value of [true, 1, false, 0, '', null]) {
      calls.length = 0;
      answerWith = (answer) => answer(value);
      if (name === 'clipboardRead') clipboard.writeText('from page');
      expect(`${name} answered ${JSON.stringify(value)}`,
        await request(name, code), value ? granted : refused);
      expect(`${name} hook call`, calls, [{ name,
        details: { isMainFrame: true, requestingUrl: url }, same: true,
        answer: 'function' }]);
    }
  }
  // A link to another application: the hook decides, with the URL.
  const shell = process._linkedBinding('shell_test');
  const opened = () => shell.calls()
    .filter((call) => String(call.file).includes('mailto:')).length;
  for (const [value, count] of [[false, 0], [true, 1]]) {
    calls.length = 0;
    answerWith = (answer) => answer(value);
    await run("location.href = 'mailto:someone@x.test'; 1");
    while (!calls.length) await tick();
    for (let i = 0; i < 25 && opened() < count; ++i) await tick();
    expect(`mailto answered ${value}`, [calls[0].name,
      calls[0].details.externalURL, opened()],
    ['openExternal', 'mailto:someone@x.test', count]);
  }

  // Camera and microphone: the hook decides with the kinds asked, and the
  // tracks are the machine's devices.
  controls.setMediaDevices([{ type: 1, id: 'mic-1', name: 'Mic One' },
    { type: 2, id: 'cam-1', name: 'Cam One' }]);
  const media = (constraints) => run(`navigator.mediaDevices
      .getUserMedia(${JSON.stringify(constraints)})
      .then((stream) => stream.getTracks().map((t) => [t.kind, t.label]),
            (error) => error.name)`);
  for (const [constraints, kinds, tracks] of [
    [{ audio: true }, ['audio'], [['audio', 'Mic One']]],
    [{ video: true }, ['video'], [['video', 'Cam One']]],
    [{ audio: true, video: true }, ['audio', 'video'],
      [['audio', 'Mic One'], ['video', 'Cam One']]]]) {
    for (const value of [true, false]) {
      calls.length = 0;
      answerWith = (answer) => answer(value);
      const label = `getUserMedia ${kinds} answered ${value}`;
      expect(label, await media(constraints),
        value ? tracks : 'NotAllowedError');
      expect(`${label} hook call`, calls.map((call) => [call.name,
        call.details.mediaTypes, call.details.securityOrigin]),
      [['media', kinds, `${origin}/`]]);
    }
  }
  controls.setMediaDevices([]);
  answerWith = (answer) => answer(true);
  expect('no camera', await media({ video: true }), 'NotFoundError');
  expect('nothing asked', await media({}), 'TypeError');

  clipboard.writeText('main');
  answerWith = (answer) => answer(false);
  await run(kRequests[5][1]);
  expect('refused write leaves the clipboard', clipboard.readText(), 'main');

  // The first valid answer stands; no argument throws and leaves it open.
  answerWith = (answer) => { answer(true); answer(false); };
  expect('second answer ignored', await run(kRequests[0][1]), 'granted');
  let thrown = null;
  answerWith = (answer) => {
    thrown = typeErrorOf(() => answer()).split(':')[0];
    answer(true);
  };
  expect('no argument then true', await run(kRequests[0][1]), 'granted');
  expect('no argument throws', thrown, 'TypeError');

  // A hook that never answers: clearing the hook denies.
  answerWith = () => {};
  calls.length = 0;
  const waiting = run(kRequests[1][1]);
  while (!calls.length) await tick();
  ses.setPermissionRequestHandler(null);
  expect('cleared while waiting', await waiting, 'NotAllowedError');

  // An answer function collected unanswered denies.
  ses.setPermissionRequestHandler((contents, name, answer) => {
    calls.push(name);
  });
  calls.length = 0;
  const dropped = run(kRequests[0][1]);
  while (!calls.length) await tick();
  let settled = null;
  dropped.then((value) => { settled = value; });
  for (let i = 0; i < 50 && settled === null; ++i) {
    gc();
    await tick();
  }
  expect('collected unanswered', settled, 'denied');
  ses.setPermissionRequestHandler(null);
  ses.setPermissionCheckHandler(null);

  // The check hook answers the page's questions.
  const query = (name) => run(`navigator.permissions.query({name: '${name}'})
      .then((status) => status.state, (error) => error.name)`);
  expect('unhooked query', await query('geolocation'), 'granted');
  expect('unknown name', await query('bogus'), 'TypeError');
  let checkWith = () => 'x';
  const checks = [];
  ses.setPermissionCheckHandler((contents, name, requestingOrigin, details) => {
    checks.push({ name, requestingOrigin, details,
      same: contents === window.webContents });
    return checkWith();
  });
  expect('"x" grants', await query('geolocation'), 'granted');
  expect('check call', checks, [{ name: 'geolocation', requestingOrigin:
    `${origin}/`, details: { embeddingOrigin: `${origin}/`, isMainFrame: true,
    requestingUrl: url }, same: true }]);
  for (const [label, answer] of [['undefined', () => undefined],
    ['a throw', () => { throw new Error('no'); }], ['""', () => '']]) {
    checkWith = answer;
    expect(`${label} denies`, await query('notifications'), 'denied');
  }
  checkWith = () => true;
  checks.length = 0;
  await query('camera');
  await query('microphone');
  expect('media checks', checks.map((c) => [c.name, c.details.mediaType]),
    [['media', 'video'], ['media', 'audio']]);
  // A value that is no function keeps the hook.
  checkWith = () => false;
  typeErrorOf(() => ses.setPermissionCheckHandler(undefined));
  expect('kept check hook', await query('geolocation'), 'denied');
  ses.setPermissionCheckHandler(null);
  expect('cleared check hook', await query('geolocation'), 'granted');

  // Devices, as the device delegates ask: the hook decides and nothing is
  // recorded; without it the recorded grants.
  const device = { vendorId: 1, productId: 2, serialNumber: 's1',
    deviceId: 'd1' };
  expect('no grant', controls.queryDeviceAccess(ses, 50, origin, device), false);
  controls.recordDeviceGrant(ses, 50, origin, device);
  expect('recorded grant', controls.queryDeviceAccess(ses, 50, origin, device),
    true);
  const deviceCalls = [];
  ses.setDevicePermissionHandler((details) => {
    deviceCalls.push(details);
    return false;
  });
  expect('device hook decides',
    controls.queryDeviceAccess(ses, 50, origin, device), false);
  expect('device hook call', deviceCalls,
    [{ deviceType: 'usb', origin, device }]);
  controls.recordDeviceGrant(ses, 49, origin, device);
  ses.setDevicePermissionHandler(null);
  expect('nothing recorded while hooked',
    controls.queryDeviceAccess(ses, 49, origin, device), false);

  // Protected USB classes: the known names the hook returns, in its order;
  // a hook that fails keeps every class protected.
  expect('unhooked classes', controls.filterUsbClasses(ses, [8, 3]), [8, 3]);
  let usbWith = () => ['mass-storage', 'bogus', 'hid'];
  const usbCalls = [];
  ses.setUSBProtectedClassesHandler((details) => {
    usbCalls.push(details);
    return usbWith();
  });
  expect('known names in order', controls.filterUsbClasses(ses, [3, 0x42, 8]),
    [8, 3]);
  expect('usb hook call', usbCalls,
    [{ protectedClasses: ['hid', 'mass-storage'] }]);
  for (const [label, answer] of [['a throw', () => { throw new Error('x'); }],
    ['no array', () => 'hid'], ['undefined', () => undefined]]) {
    usbWith = answer;
    expect(`usb ${label}`, controls.filterUsbClasses(ses, [3, 8]), [3, 8]);
  }
  usbWith = () => [];
  expect('usb []', controls.filterUsbClasses(ses, [3, 8]), []);
  ses.setUSBProtectedClassesHandler(null);

  // Pairing: confirmed only by the hook's object answer.
  const pairs = [];
  controls.pair(ses, { deviceId: 'd' }, (answer) => pairs.push(answer));
  let respondThrew = null;
  ses.setBluetoothPairingHandler((details, respond) => {
    pairs.push(details);
    respondThrew = typeErrorOf(() => respond('yes')).split(':')[0];
    respond({ confirmed: true });
    respond({ confirmed: false });
  });
  controls.pair(ses, { deviceId: 'd' }, (answer) => pairs.push(answer));
  while (pairs.length < 3) await tick();
  expect('pairing answers', pairs, [{ confirmed: false }, { deviceId: 'd' },
    { confirmed: true }]);
  expect('string response throws', respondThrew, 'TypeError');
  ses.setBluetoothPairingHandler(null);

  // Display capture: the display-media handler chooses the source; the
  // page's track is named by it.
  ses.setPermissionRequestHandler(null);
  expect('display-media setter', typeErrorOf(
    () => ses.setDisplayMediaRequestHandler(5)),
  'TypeError: Display media request handler must be a function or null');
  const display = (constraints) => run(`navigator.mediaDevices
      .getDisplayMedia(${JSON.stringify(constraints)})
      .then((stream) => stream.getTracks().map((t) => [t.kind, t.label]),
            (error) => error.name)`);
  expect('no handler', await display({ video: true }), 'NotSupportedError');
  expect('video false', await display({ video: false }), 'TypeError');
  const [screen] = await desktopCapturer.getSources({ types: ['screen'] });
  let displayWith = null;
  const displayCalls = [];
  ses.setDisplayMediaRequestHandler((request, answer) => {
    displayCalls.push({ frame: request.frame === window.webContents.mainFrame,
      origin: request.securityOrigin });
    displayWith(answer);
  });
  displayWith = (answer) => answer({ video: { id: screen.id,
    name: screen.name } });
  expect('screen source', await display({ video: true }),
    [['video', screen.name]]);
  expect('handler call', displayCalls, [{ frame: true, origin: `${origin}/` }]);
  const journal = () => controls.displayMediaJournal().slice(-1)[0];
  expect('screen record', journal(), { type: 7, id: screen.id,
    name: screen.name, surface: 0, cursor: 1, logical: true, zoom: 100 });
  displayWith = (answer) => answer({ video: window.webContents.mainFrame,
    audio: window.webContents.mainFrame });
  expect('contents source with audio', (await display({ video: true,
    audio: true })).map(([kind]) => kind), ['video', 'audio']);
  expect('contents record', [journal().type, journal().surface,
    journal().cursor, journal().zoom], [8, 2, 2, 100]);
  for (const [label, answerWith2, result] of [
    ['no argument', (answer) => answer(), 'NotAllowedError'],
    ['no video', (answer) => answer({ audio: { id: screen.id } }),
      'NotAllowedError'],
    ['bad id', (answer) => answer({ video: { id: 'bogus' } }), 'AbortError'],
    ['second call ignored', (answer) => {
      answer({ video: { id: screen.id, name: 'first' } });
      answer({ video: { id: 'bogus' } });
    }, [['video', 'first']]]]) {
    displayWith = answerWith2;
    expect(`display ${label}`, await display({ video: true }), result);
  }
  ses.setDisplayMediaRequestHandler(null);
  expect('cleared handler', await display({ video: true }),
    'NotSupportedError');

  // The machine's devices, named only where the media check allows.
  controls.setMediaDevices([{ type: 1, id: 'mic-1', name: 'Mic One' },
    { type: 1, id: 'mic-2', name: 'Mic Two' },
    { type: 2, id: 'cam-1', name: 'Cam One' }]);
  const enumerate = () => run(`navigator.mediaDevices.enumerateDevices()
      .then((list) => list.map((d) => [d.kind, d.deviceId, d.label]))`);
  expect('enumerated', await enumerate(), [['audioinput', 'mic-1', 'Mic One'],
    ['audioinput', 'mic-2', 'Mic Two'], ['videoinput', 'cam-1', 'Cam One']]);
  const mediaChecks = [];
  ses.setPermissionCheckHandler((contents, name, requestingOrigin, details) => {
    mediaChecks.push([name, details.mediaType, details.securityOrigin]);
    return details.mediaType === 'video';
  });
  expect('enumerated, audio refused', await enumerate(),
    [['audioinput', '', ''], ['videoinput', 'cam-1', 'Cam One']]);
  expect('enumeration checks', mediaChecks, [['media', 'audio', `${origin}/`],
    ['media', 'video', `${origin}/`]]);
  ses.setPermissionCheckHandler(null);
  controls.setMediaDevices([]);

  // Leaving full screen and the pointer lock.
  expect('full screen left', await run(`(async () => {
      const events = [];
      document.addEventListener('fullscreenchange', () => events.push(
        document.fullscreenElement ? 'in' : 'out'));
      await document.body.requestFullscreen();
      await document.exitFullscreen();
      return events;
    })()`), ['in', 'out']);
  expect('exit without full screen', await run(`document.exitFullscreen()
      .then(() => 'left', (error) => error.name)`), 'TypeError');
  expect('pointer lock left', await run(`(async () => {
      await document.body.requestPointerLock();
      document.exitPointerLock();
      return document.pointerLockElement;
    })()`), null);

  // The origin's storage: usage from its stores, persistence as the
  // permission hooks answer.
  const estimate = () => run(`navigator.storage.estimate()
      .then(({ usage, quota }) => [usage, quota])`);
  const [before, quota] = await estimate();
  await run(`(async () => {
    localStorage.setItem('estimate', 'x'.repeat(1000));
    const db = await new Promise((resolve) => {
      const open = indexedDB.open('estimate', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('s');
      open.onsuccess = () => resolve(open.result);
    });
    await new Promise((resolve) => {
      const tx = db.transaction('s', 'readwrite');
      tx.objectStore('s').put('y'.repeat(5000), 1);
      tx.oncomplete = resolve;
    });
    db.close();
  })()`);
  const [after, sameQuota] = await estimate();
  // Estimates asked together are one reading of the stores.
  expect('estimates together', await run(`Promise.all([1, 2, 3].map(() =>
      navigator.storage.estimate())).then((all) => all.map((e) => e.usage))`),
  [after, after, after]);
  expect('storage estimate grows by what was stored',
    [after - before >= 7000, after - before < 9000, quota > after,
      sameQuota === quota], [true, true, true, true]);
  const storageAsks = [];
  ses.setPermissionCheckHandler((contents, name) => {
    storageAsks.push(['check', name]);
    return name === 'durableStorage';
  });
  ses.setPermissionRequestHandler((contents, name, answer) => {
    storageAsks.push(['request', name]);
    answer(storageAsks.length > 2);
  });
  expect('persisted and persist', [await run('navigator.storage.persisted()'),
    await run('navigator.storage.persist()'),
    await run('navigator.storage.persist()')], [true, false, true]);
  expect('storage asks', storageAsks, [['check', 'durableStorage'],
    ['request', 'durableStorage'], ['request', 'durableStorage']]);
  // A dedicated worker's navigator.storage answers for its page's origin
  // (persist() is a window's alone).
  expect('worker storage', await run(`new Promise((resolve) => {
    const worker = new Worker(URL.createObjectURL(new Blob([
      'Promise.all([navigator.storage.estimate(), ' +
      'navigator.storage.persisted()]).then(([e, p]) => postMessage([' +
      'e.usage, e.quota, p, typeof navigator.storage.persist, ' +
      'String(navigator.storage)]))'], { type: 'text/javascript' })));
    worker.onmessage = (event) => resolve(event.data);
  })`), [after, quota, true, 'undefined', '[object StorageManager]']);
  ses.setPermissionCheckHandler(null);
  ses.setPermissionRequestHandler(null);

  await checkIsolatedWorlds(ses, origin, url);
  server.close();
  finish();
});

// A preload's isolated world, and a world of another claimed origin, get
// the same members; the hooks hear the frame's origin for both.
async function checkIsolatedWorlds(ses, origin, url) {
  const checks = [];
  const requests = [];
  ses.setPermissionCheckHandler((contents, name, requestingOrigin) => {
    checks.push([name, requestingOrigin]);
    return name !== 'geolocation';
  });
  ses.setPermissionRequestHandler((contents, name, answer, details) => {
    requests.push([name, details.requestingUrl]);
    answer(name !== 'keyboardLock');
  });
  const reported = new Promise((resolve) =>
    ipc.once('isolated-report', (event, report) => resolve(report)));
  const window = new WebPageWindow({ show: false, webPreferences: {
    preload: path.join(__dirname, 'preload.js'), contextIsolation: true } });
  window.webContents.loadPage(url, {});
  expect('isolated world', await reported, { members: ['object', 'object',
    'object', 'object', 'function'], query: 'granted', midi: true,
  keyboard: 'NotAllowedError', fullscreen: true,
  otherWorld: 'denied' });
  expect('isolated checks', checks, [['media', `${origin}/`],
    ['geolocation', `${origin}/`]]);
  expect('isolated requests', requests, [['midiSysex', url],
    ['keyboardLock', url], ['fullscreen', url]]);
  ses.setPermissionCheckHandler(null);
  ses.setPermissionRequestHandler(null);
  window.destroy();
}
