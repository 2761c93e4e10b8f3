// 4 KiB of text sealed and opened again, through safe storage and through
// Node's own AES-256-GCM with the key in hand, alternating rounds in one
// run. Prints "<name> <nanoseconds per round trip>" for each.
const crypto = require('crypto');
const { app, safeStorage } = require('vireo');

const rounds = Number(process.argv[process.argv.length - 1]) || 2000;
const text = 'x'.repeat(4096);
const key = crypto.randomBytes(32);

function viaSafeStorage() {
  return safeStorage.decryptString(safeStorage.encryptString(text));
}

function viaNodeCrypto() {
  const iv = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv('aes-256-gcm', key, iv);
  const sealed = Buffer.concat([Buffer.from('v10'), iv,
    cipher.update(text, 'utf8'), cipher.final(), cipher.getAuthTag()]);
  const decipher = crypto.createDecipheriv('aes-256-gcm', key,
    sealed.subarray(3, 15));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return decipher.update(sealed.subarray(15, sealed.length - 16), undefined,
    'utf8') + decipher.final('utf8');
}

function time(fn) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < 100; ++i) {
    if (fn() !== text) throw new Error('round trip changed the text');
  }
  return Number(process.hrtime.bigint() - start);
}

app.whenReady().then(() => {
  const totals = { safeStorage: 0, nodeCrypto: 0 };
  time(viaSafeStorage);
  time(viaNodeCrypto);
  for (let i = 0; i < rounds / 100; ++i) {
    totals.safeStorage += time(viaSafeStorage);
    totals.nodeCrypto += time(viaNodeCrypto);
  }
  for (const [name, total] of Object.entries(totals)) {
    console.log(`${name} ${(total / rounds).toFixed(0)}`);
  }
  app.quit();
});
