// Checks file icons through the shell stand-in, printing one line per check.
const { app } = require('vireo');
const path = require('path');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const outcome = (promise) => promise.then(
  (image) => ({ edge: image.getSize().width, png: image.toPNG().length > 0,
    pixel: image.toBitmap().readUInt32LE(0) }),
  (error) => ({ error: error.message }));
const shellReads = (file) => controls.journalEntries('shell.ExtractIcon(')
  .filter((entry) => entry.startsWith(`shell.ExtractIcon(${file}, `)).length;

const known = path.join(__dirname, 'known.txt');
const other = path.join(__dirname, 'other.txt');
controls.setShellIcon(known, 0xFF336699);
controls.setShellIcon(other, 0xFF000000);

async function main() {
  // Before ready the icon loads as after it.
  const early = await outcome(app.getFileIcon(other));
  check('before-ready', early.edge === 32);
  await app.whenReady();

  const sizes = [[undefined, 32], [{}, 32], [{ size: 'small' }, 16],
    [{ size: 'large' }, 48], [{ size: 'normal' }, 32], [{ size: 'huge' }, 32],
    [{ size: 5 }, 32], ['large', 32]];
  const results = [];
  for (const [options] of sizes) {
    results.push(await outcome(options === undefined ? app.getFileIcon(known)
      : app.getFileIcon(known, options)));
  }
  check('sizes', results.every((result, i) => result.edge === sizes[i][1]));
  // The shell's icon comes back as drawn: B, G, R, A in memory.
  check('pixels', results.every((result) => result.png &&
    result.pixel === 0xFF336699));

  // Each size was read from the shell once; asking again comes from the
  // cache, already resolved.
  check('shell-reads', shellReads(known) === 3);
  let settled = false;
  const again = app.getFileIcon(known, { size: 'small' });
  again.then(() => { settled = true; });
  await null;
  check('cached', settled && shellReads(known) === 3 &&
    (await outcome(again)).edge === 16);

  const missing = await outcome(app.getFileIcon(path.join(__dirname, 'no')));
  check('missing', missing.error === 'Failed to get file icon.');
  // An empty answer is not cached: the shell is asked again.
  await outcome(app.getFileIcon(path.join(__dirname, 'no')));
  check('missing-asked-again', shellReads(path.join(__dirname, 'no')) === 2);

  let thrown = null;
  try {
    app.getFileIcon(5);
  } catch (error) {
    thrown = error;
  }
  check('bad-path', thrown instanceof TypeError);
}

main().catch((error) => check(`threw ${error.message}`, false)).finally(() => {
  console.log(lines.join('\n'));
  app.quit();
});
