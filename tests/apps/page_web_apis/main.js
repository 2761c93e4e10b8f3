// Web APIs that framework builds and component libraries call unguarded,
// in real renderers: frames that scripts make, the layout observers, abort
// signals, the subtle crypto of secure pages, element animations and the
// 2D canvas. Each page fills
// `window.results`; the checks here compare them. Prints "FAILED <name>:
// <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
// Objects compare by their sorted keys.
const sorted = (value) => {
  if (Array.isArray(value)) return value.map(sorted);
  if (!value || typeof value !== 'object') return value;
  return Object.fromEntries(Object.keys(value).sort()
    .map((key) => [key, sorted(value[key])]));
};
const expect = (name, actual, expected) => {
  const a = JSON.stringify(sorted(actual));
  const e = JSON.stringify(sorted(expected));
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

async function resultsOf(contents) {
  for (let i = 0; i < 500; i++) {
    const results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

async function runPage(name, options = {}) {
  const window = new WebPageWindow({
    show: options.show === true, width: 800, height: 600,
    webPreferences: {},
  });
  await load(window.webContents,
    options.url || 'file://' + path.join(__dirname, 'pages', name));
  const results = await resultsOf(window.webContents);
  window.destroy();
  if (!results) failures.push(`${name}: the page never finished`);
  return results || {};
}

async function frameChecks() {
  const results = await runPage('frames.html');
  // Each frame a script makes loads and fires load at its element once
  // its document has loaded: by src, srcdoc and none (about:blank),
  // before and after the page's own load, found by index and name.
  expect('frames', results, {
    byHandler: 'child', byListener: 'child', srcdoc: 'made', blank: 'about:blank',
    late: 'child', nested: 'child', frames: 10, early: 'other', redone: 'redone', srcAfter: 'child', moved: 'other', named: true, parsed: 'parsed',
  });
}

// An iframe a script takes out loses its frame: its document unloads, its
// element leads nowhere, the frames after it move up, the main script's
// frame object of it is gone; put back, it loads a new frame.
async function removalChecks() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  const contents = window.webContents;
  await load(contents, 'file://' + path.join(__dirname, 'pages', 'removal.html'));
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  for (let i = 0; i < 500 && !(await run('window.ready === true')); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const before = contents.mainFrame.frames;
  await run('window.proceed()');
  const results = await resultsOf(contents);
  const after = contents.mainFrame.frames;
  expect('removal', results, {
    before: 5,
    movedUp: true,
    gone: {
      removeChild: [null, null, 3], remove: [null, null, 2],
      innerHTML: [null, null, 1], ancestor: [null, null, 0],
    },
    again: ['child', 1, true],
    events: ['parsed pagehide', 'parsed unload', 'removeChild pagehide',
      'removeChild unload', 'remove pagehide', 'remove unload',
      'innerHTML pagehide', 'innerHTML unload', 'ancestor pagehide',
      'ancestor unload'],
  });
  expect('removal frame objects', {
    before: before.length,
    destroyed: before.map((frame) => frame.isDestroyed()),
    after: after.length,
    fresh: after.length === 1 && !before.includes(after[0]),
  }, { before: 5, destroyed: [true, true, true, true, true], after: 1, fresh: true });
  window.destroy();
}

async function observerChecks() {
  const results = await runPage('observers.html', { show: true });
  expect('observers', results, {
    order: ['frame', 'resize'],
    // In view, half in the 600-pixel view, below it.
    intersections: { box: [true, 1, true], half: [true, 0.5, true],
      below: [false, 0, true] },
    reached: [true],
    settings: ['0px 0px 0px 0px', [0, 0.5, 1], '0px 0px 2000px 0px', null],
    takeRecords: 0,
    // The content box inside the padding; the border box with both.
    resize: [
      { content: [10, 10, 100, 50], contentBox: [100, 50],
        borderBox: [130, 80], self: true },
      { content: [10, 10, 200, 50], contentBox: [200, 50],
        borderBox: [230, 80], self: true },
    ],
    errors: { noCallback: 'TypeError', badThreshold: 'RangeError',
      badMargin: 'SyntaxError', notElement: 'TypeError', badBox: 'TypeError',
      entry: 'TypeError' },
  });
}

// A minimized window's observers wait with its animation frames.
async function hiddenObserverChecks() {
  const window = new WebPageWindow({ show: true, width: 400, height: 300 });
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', 'plain.html'));
  const run = (script) => window.webContents.mainFrame.runScriptInWindow(script);
  const until = async (script) => {
    for (let i = 0; i < 300; i++) {
      if (await run(script)) return true;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return false;
  };
  window.minimize();
  expect('hidden page', await until('document.hidden'), true);
  await run(`window.count = 0;
    new ResizeObserver(() => window.count++).observe(document.body); 0`);
  await new Promise((resolve) => setTimeout(resolve, 300));
  expect('hidden observer', await run('window.count'), 0);
  window.restore();
  expect('shown observer', await until('window.count === 1'), true);
  window.destroy();
}

async function signalChecks() {
  const results = await runPage('signals.html');
  expect('signals', results, {
    timedAtFirst: false, timeout: [true, 'TimeoutError', 23],
    any: [true, 'second', 1], already: [true, 'done'], empty: false,
    fetch: 'TimeoutError', errors: ['TypeError', 'TypeError', 'TypeError'],
  });
}

// Known answers of the standard sets (FIPS 180, RFC 4231, RFC 6070,
// RFC 5869, SP 800-38A, the GCM test cases), each also checked against
// Node's own webcrypto here.
const A = '2b7e151628aed2a6abf7158809cf4f3c';
const kVectors = [
  [{ kind: 'digest', hash: 'SHA-1', data: 'abc' },
    'a9993e364706816aba3e25717850c26c9cd0d89d'],
  [{ kind: 'digest', hash: 'SHA-256', data: 'abc' },
    'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
  [{ kind: 'digest', hash: 'SHA-384', data: 'abc' },
    'cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed' +
    '8086072ba1e7cc2358baeca134c825a7'],
  [{ kind: 'digest', hash: 'SHA-512', data: 'abc' },
    'ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a' +
    '2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f'],
  [{ kind: 'hmac', hash: 'SHA-256', key: 'Jefe',
    data: 'what do ya want for nothing?' },
  '5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843'],
  [{ kind: 'hmac', hash: 'SHA-512', key: 'Jefe',
    data: 'what do ya want for nothing?' },
  '164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554' +
  '9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737'],
  [{ kind: 'pbkdf2', hash: 'SHA-1', password: 'password', salt: 'salt',
    iterations: 2, bits: 160 }, 'ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957'],
  [{ kind: 'hkdf', hash: 'SHA-256', ikm: '0b'.repeat(22),
    salt: '000102030405060708090a0b0c', info: 'f0f1f2f3f4f5f6f7f8f9',
    bits: 336 },
  '3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf' +
  '34007208d5b887185865'],
  // With the padding block web crypto's CBC adds.
  [{ kind: 'AES-CBC', key: A, iv: '000102030405060708090a0b0c0d0e0f',
    plain: '6bc1bee22e409f96e93d7e117393172a' },
  '7649abac8119b246cee98e9b12e9197d8964e0b149c10b7b682e6e39aaeb731c'],
  [{ kind: 'AES-CTR', key: A, iv: 'f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff',
    plain: '6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51' },
  '874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff'],
  [{ kind: 'AES-GCM', key: '00'.repeat(16), iv: '00'.repeat(12),
    plain: '00'.repeat(16) },
  '0388dace60b6a392f328c2b971b2fe78ab6e47d42cec13bdf53a67b21257bddf'],
];

const { webcrypto } = require('crypto');
const nodeSubtle = webcrypto.subtle;
const fromHex = (text) => Buffer.from(text, 'hex');
const toHex = (bytes) => Buffer.from(bytes).toString('hex');

async function nodeVector(v) {
  const utf8 = (text) => Buffer.from(text);
  if (v.kind === 'digest') return toHex(await nodeSubtle.digest(v.hash, utf8(v.data)));
  if (v.kind === 'hmac') {
    const key = await nodeSubtle.importKey('raw', utf8(v.key),
      { name: 'HMAC', hash: v.hash }, false, ['sign']);
    return toHex(await nodeSubtle.sign('HMAC', key, utf8(v.data)));
  }
  if (v.kind === 'pbkdf2' || v.kind === 'hkdf') {
    const name = v.kind.toUpperCase();
    const key = await nodeSubtle.importKey('raw',
      name === 'PBKDF2' ? utf8(v.password) : fromHex(v.ikm), name, false,
      ['deriveBits']);
    const params = name === 'PBKDF2'
      ? { name, hash: v.hash, salt: utf8(v.salt), iterations: v.iterations }
      : { name, hash: v.hash, salt: fromHex(v.salt), info: fromHex(v.info) };
    return toHex(await nodeSubtle.deriveBits(params, key, v.bits));
  }
  const key = await nodeSubtle.importKey('raw', fromHex(v.key), v.kind, false,
    ['encrypt']);
  return toHex(await nodeSubtle.encrypt({ name: v.kind, iv: fromHex(v.iv),
    counter: fromHex(v.iv), length: 64 }, key, fromHex(v.plain)));
}

async function cryptoChecks() {
  const peer = await nodeSubtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' },
    true, ['deriveBits']);
  const input = {
    vectors: kVectors.map(([v]) => v),
    peerJwk: await nodeSubtle.exportKey('jwk', peer.publicKey),
  };
  const window = new WebPageWindow({ show: false, webPreferences: {} });
  await load(window.webContents,
    'file://' + path.join(__dirname, 'pages', 'crypto.html'));
  await window.webContents.mainFrame.runScriptInWindow(
    `window.start(${JSON.stringify(input)}); 0`);
  const results = await resultsOf(window.webContents);
  window.destroy();
  if (!results) {
    failures.push('crypto: the page never finished');
    return;
  }
  expect('crypto error', results.error, undefined);
  expect('crypto secure', results.secure, [true, '[object SubtleCrypto]']);
  for (const [i, [v, known]] of kVectors.entries()) {
    const name = `crypto ${v.kind} ${v.hash || ''}`;
    expect(name, results.vectors[i], known);
    expect(`${name} (node)`, await nodeVector(v), known);
  }
  // What the page made, checked by Node.
  const { pairs } = results;
  const data = Buffer.from('signed by the page');
  const ecdsa = await nodeSubtle.importKey('spki', fromHex(pairs.ecdsa.spki),
    { name: 'ECDSA', namedCurve: 'P-384' }, false, ['verify']);
  expect('crypto ecdsa', await nodeSubtle.verify({ name: 'ECDSA', hash: 'SHA-384' },
    ecdsa, fromHex(pairs.ecdsa.signature), data), true);
  expect('crypto ec jwk', pairs.jwkRoundTrip, true);
  for (const name of ['RSA-PSS', 'RSASSA-PKCS1-v1_5']) {
    const key = await nodeSubtle.importKey('jwk', pairs[name].jwk,
      { name, hash: 'SHA-256' }, false, ['verify']);
    expect(`crypto ${name}`, await nodeSubtle.verify({ name, saltLength: 32 },
      key, fromHex(pairs[name].signature), data), true);
  }
  const oaep = await nodeSubtle.importKey('pkcs8', fromHex(pairs.oaep.pkcs8),
    { name: 'RSA-OAEP', hash: 'SHA-256' }, false, ['decrypt']);
  expect('crypto oaep', Buffer.from(await nodeSubtle.decrypt(
    { name: 'RSA-OAEP', label: Buffer.from('l') }, oaep,
    fromHex(pairs.oaep.sealed))).toString(), 'signed by the page');
  const pagePublic = await nodeSubtle.importKey('raw', fromHex(pairs.ecdh.raw),
    { name: 'ECDH', namedCurve: 'P-256' }, false, []);
  expect('crypto ecdh', toHex(await nodeSubtle.deriveBits(
    { name: 'ECDH', public: pagePublic }, peer.privateKey, 256)), pairs.ecdh.bits);
  expect('crypto derived key', pairs.derivedKey, ['AES-GCM', 128, true]);
  expect('crypto failures', results.failures, {
    unknownDigest: 'NotSupportedError', shortAesKey: 'DataError',
    wrongUsage: 'InvalidAccessError', tampered: 'OperationError',
    notExtractable: 'InvalidAccessError', badUsage: 'SyntaxError',
    badSpki: 'DataError', offCurve: 'DataError', missingIv: 'TypeError',
    construct: 'TypeError', hidden: [0, 0, '{}'],
  });
}

async function animationChecks() {
  const results = await runPage('animations.html');
  expect('animations', results, {
    start: ['running', 'fade', 1, 1, true, 2],
    finished: [true, 'finished', true, true, 1],
    cancelled: ['AbortError', 'idle', true, 0],
    paused: 'paused',
    finishedByCall: 'finished',
    errors: ['TypeError', 'InvalidStateError'],
  });
}

async function canvasChecks() {
  const results = await runPage('canvas.html');
  expect('canvas', results, {
    context: [true, true, true, null, 40, 20],
    style: 'rgba(0, 0, 255, 0.5)',
    pixels: { red: [255, 0, 0, 255], hole: [0, 0, 0, 0],
      blue: [0, 0, 255, 128], circle: [0, 255, 0, 255], empty: [0, 0, 0, 0] },
    put: [10, 20, 30, 255, 0, 0, 0, 0],
    text: true, png: true, resized: [8, [0, 0, 0, 0]],
    errors: ['IndexSizeError', 'IndexSizeError', 'IndexSizeError'],
  });
}

app.whenReady().then(async () => {
  await frameChecks();
  await removalChecks();
  await observerChecks();
  await hiddenObserverChecks();
  await signalChecks();
  await cryptoChecks();
  await animationChecks();
  await canvasChecks();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
