// Checks the data-pipe holders of request bodies, printing one line per
// check.
const { app } = require('vireo');
const v8 = require('v8');
const vm = require('vm');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const outcome = (promise) => promise.then((buffer) => buffer,
  (error) => ({ error: error.message }));
const READ_ERROR = 'Could not read the body';
const holder = (chunks, options = {}) => {
  const size = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  return controls.makePipeHolder(chunks, options.status ?? 0,
    options.size ?? size, options.getter ?? true);
};

async function main() {
  await app.whenReady();
  const first = holder(['abc']);
  const second = holder(['de']);
  const firstId = Number(controls.pipeHolderId(first));
  check('ids', controls.pipeHolderId(second) === String(firstId + 1) &&
    controls.hasPipeHolder(String(firstId)) && !controls.hasPipeHolder('0'));

  // Three chunks, written one task apart: the reader waits between them.
  const chunks = ['first chunk;', 'x'.repeat(70000), ';last'];
  const body = holder(chunks);
  const read = await outcome(controls.readPipeHolder(
    controls.pipeHolderId(body)));
  check('whole-body', Buffer.isBuffer(read) &&
    read.toString() === chunks.join(''));
  const again = await outcome(controls.readPipeHolder(
    controls.pipeHolderId(body)));
  check('read-once', again.error === READ_ERROR);

  const empty = await outcome(controls.readPipeHolder(
    controls.pipeHolderId(holder([]))));
  check('empty-body', Buffer.isBuffer(empty) && empty.length === 0);

  const failures = [
    ['status', holder(['abc'], { status: -2 })],
    ['too-large', holder(['abc'], { size: 2 ** 40 })],
    ['short-body', holder(['abc'], { size: 10 })],
    ['no-getter', holder([], { getter: false })],
  ];
  for (const [name, failing] of failures) {
    const result = await outcome(controls.readPipeHolder(
      controls.pipeHolderId(failing)));
    check(name, result.error === READ_ERROR);
  }

  // A collected holder's id is unknown from then on.
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const lostId = (() => controls.pipeHolderId(holder(['lost'])))();
  for (let i = 0; i < 3; ++i) {
    gc();
    await new Promise((resolve) => setImmediate(resolve));
  }
  check('collected', !controls.hasPipeHolder(lostId) &&
    controls.hasPipeHolder(String(firstId)));
}

main().catch((error) => check(`threw ${error.message}`, false)).finally(() => {
  console.log(lines.join('\n'));
  app.quit();
});
