// The roads into an archive beyond require and fs's synchronous calls:
// fs.promises.open, reads of the callback and promise forms, ES modules
// (relative .mjs, a "type": "module" package, an ES-module-only package,
// CommonJS with its named exports)
// and workers started from a script beside this one. Prints one line per
// check, the same from a folder and from app.tova, then quits.
const { app } = require('vireo');
const fs = require('fs');
const path = require('path');
const { Worker } = require('worker_threads');

const dataPath = path.join(__dirname, 'data.txt');
const expected = fs.readFileSync(dataPath, 'utf8');

function fromWorker(file, workerData) {
  return new Promise((resolve) => {
    const worker = new Worker(path.join(__dirname, file), { workerData });
    worker.once('message', resolve);
    worker.once('error', (error) => resolve(`error ${error.message}`));
  });
}

async function checks() {
  const lines = [];
  const check = (name, value) => lines.push(`${name} ${value}`);

  const handle = await fs.promises.open(dataPath);
  const { bytesRead, buffer } = await handle.read(Buffer.alloc(6), 0, 6, 7);
  check('handle-read', `${bytesRead} ${buffer.toString()}`);
  check('handle-read-file', (await handle.readFile('utf8')) === expected);
  check('handle-stat', (await handle.stat()).size === expected.length);
  // On disk a read-only handle refuses writes with EBADF, in an archive
  // with EROFS.
  const written = await handle.write('x').then(() => 'written',
                                               () => 'refused');
  check('handle-write', written);
  await handle.close();
  const closed = await handle.read(Buffer.alloc(1), 0, 1, 0).then(
    () => 'read', (error) => error.code);
  check('handle-closed', closed);

  const viaCallback = await new Promise((resolve, reject) => {
    fs.readFile(dataPath, 'utf8', (error, text) =>
      (error ? reject(error) : resolve(text)));
  });
  check('read-file-callback', viaCallback === expected);
  check('read-file-promise',
        (await fs.promises.readFile(dataPath, 'utf8')) === expected);
  const missing = await fs.promises.readFile(path.join(__dirname, 'none'))
      .then(() => 'read', (error) => error.code);
  check('read-file-missing', missing);
  const fd = fs.openSync(dataPath);
  const part = Buffer.alloc(4);
  const count = await new Promise((resolve, reject) => {
    fs.read(fd, part, 0, 4, 0, (error, n) => (error ? reject(error) :
      resolve(n)));
  });
  fs.closeSync(fd);
  check('read-callback', `${count} ${part.toString()}`);

  check('import-relative', (await import('./esm/relative.mjs')).where);
  check('import-type-module',
        (await import('./module_pkg/lib.js')).chained);
  const cjs = await import('./cjs/named.js');
  check('import-cjs', `${cjs.named} ${cjs.default.also}`);
  const esmOnly = await import('esm-only');
  check('import-esm-only', `${esmOnly.default} ${esmOnly.hasRequire}`);

  check('worker', await fromWorker('worker.js', 'with data'));
  check('worker-module', await fromWorker('worker.mjs'));
  return lines;
}

app.whenReady().then(checks).then((lines) => {
  console.log(lines.join('\n'));
  app.quit();
}, (error) => {
  console.log(`FAILED ${error.stack}`);
  process.exit(1);
});
