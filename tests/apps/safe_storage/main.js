// Safe storage from a main script, with the encryption stand-in's
// controls. Prints each failed check and exits 1 when any failed.
const { app, safeStorage } = require('vireo');
const controls = process._linkedBinding('safe_storage_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
// The message length of what `fn` throws as an Error (not a TypeError);
// -1 for a TypeError, 0 when nothing was thrown.
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return e instanceof TypeError ? -1 : e.message.length;
  }
  return 0;
};

controls.setUnavailable(true);
check('unavailable-before-ready',
  thrown(() => safeStorage.encryptString('a')) === 46 &&
  thrown(() => safeStorage.decryptString(Buffer.from('v10'))) === 46 &&
  safeStorage.isEncryptionAvailable() === false);

app.whenReady().then(() => {
  check('unavailable-after-ready',
    thrown(() => safeStorage.encryptString('a')) === 99 &&
    thrown(() => safeStorage.decryptString(Buffer.from('v10'))) === 105);
  controls.setUnavailable(false);
  check('available', safeStorage.isEncryptionAvailable() === true);

  const empty = safeStorage.encryptString('');
  check('empty-round-trip', Buffer.isBuffer(empty) &&
    safeStorage.decryptString(empty) === '');
  const text = 'päßwörd \u{1F511}';
  const sealed = safeStorage.encryptString(text);
  check('prefix', sealed.subarray(0, 3).toString() === 'v10');
  check('round-trip', safeStorage.decryptString(sealed) === text);
  check('nonce-differs', !sealed.equals(safeStorage.encryptString(text)));
  const copy = new Uint8Array(sealed);
  check('typed-array', safeStorage.decryptString(copy) === text);
  check('data-view', safeStorage.decryptString(
    new DataView(copy.buffer, copy.byteOffset, copy.byteLength)) === text);
  // A view over part of a larger buffer uses only its own bytes.
  const padded = Buffer.concat([Buffer.from('xx'), sealed, Buffer.from('yy')]);
  check('view-bytes', safeStorage.decryptString(
    padded.subarray(2, 2 + sealed.length)) === text);

  // An empty buffer never reaches the engine: a failing next call stays
  // armed for the encryption after it.
  controls.failNextCall();
  check('empty-buffer', safeStorage.decryptString(Buffer.alloc(0)) === '');
  check('fail-encrypt', thrown(() => safeStorage.encryptString('x')) === 70);

  const cases = [
    ['one-byte', Buffer.from('v'), 120],
    ['two-bytes', Buffer.from('v1'), 120],
    ['late-prefix', Buffer.from('xv10abcdefghijklmnopqrstuvwxyz'), 120],
    ['string', 'v10abc', 61],
    ['number', 5, 61],
    ['prefix-only', Buffer.from('v10'), 76],
    ['v11-garbage', Buffer.from('v11' + 'z'.repeat(40)), 76],
  ];
  for (const [name, value, length] of cases) {
    check(name, thrown(() => safeStorage.decryptString(value)) === length);
  }
  const flipped = Buffer.from(sealed);
  flipped[flipped.length - 1] ^= 1;
  check('flipped-byte', thrown(() => safeStorage.decryptString(flipped)) === 76);
  controls.failNextCall();
  check('fail-decrypt', thrown(() => safeStorage.decryptString(sealed)) === 76);
  check('decrypt-after-failure', safeStorage.decryptString(sealed) === text);

  check('no-argument', thrown(() => safeStorage.decryptString()) === -1 &&
    thrown(() => safeStorage.encryptString()) === -1 &&
    thrown(() => safeStorage.encryptString(5)) === -1);
  check('plain-text-switch',
    safeStorage.setUsePlainTextEncryption(true) === undefined &&
    safeStorage.decryptString(sealed) === text);

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
