// Checks the content-tracing module, printing one line per check.
const { app, contentTracing } = require('vireo');
const fs = require('fs');
const os = require('os');
const path = require('path');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const rejection = (promise) => promise.then(() => null, (e) => e.message);

async function main() {
  await app.whenReady();
  controls.setTraceCategories(['v8', 'blink', 'cc']);
  check('categories', same(await contentTracing.getCategories(),
    ['blink', 'cc', 'v8']));

  check('stop-idle', await rejection(contentTracing.stopRecording('/tmp/x')) ===
    'Failed to stop tracing: no trace is recording');
  let threw = false;
  try {
    contentTracing.startRecording(5);
  } catch (error) {
    threw = error instanceof TypeError;
  }
  check('start-arg', threw);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'trace-'));
  const explicit = path.join(dir, 'explicit.json');
  const started = await contentTracing.startRecording({
    categoryFilter: 'v8,cc', traceOptions: 'record-until-full',
  });
  check('start', started === undefined && same(
    JSON.parse(controls.lastTraceConfig()),
    { included_categories: ['v8', 'cc'], record_mode: 'record-until-full' }));
  // A second start while recording is refused.
  check('start-refused', await rejection(contentTracing.startRecording({
    categoryFilter: '*', traceOptions: '',
  })) === 'Could not start tracing: already tracing');
  const usage = await contentTracing.getTraceBufferUsage();
  check('usage', same(Object.keys(usage), ['percentage', 'value']) &&
    typeof usage.percentage === 'number');
  controls.refuseNextTraceStop();
  check('stop-refused', await rejection(contentTracing.stopRecording(explicit))
    === 'Failed to stop tracing');
  const written = await contentTracing.stopRecording(explicit);
  check('stop-path', written === explicit &&
    JSON.parse(fs.readFileSync(explicit, 'utf8')).traceEvents.length === 0);

  // Paths that cannot take the trace reject, naming the path; the
  // recording has stopped all the same.
  const unwritable = [dir, '/proc/trace.json',
    path.join(dir, 'missing', 'trace.json')];
  const refusals = [];
  for (const target of unwritable) {
    await contentTracing.startRecording({ categoryFilter: '*',
      traceOptions: '' });
    refusals.push(await rejection(contentTracing.stopRecording(target)));
  }
  check('stop-unwritable', refusals.every((message, i) =>
    typeof message === 'string' &&
    message.startsWith(`Failed to write the trace file ${unwritable[i]}: `)) &&
    refusals[0].endsWith('it is a directory') &&
    !fs.existsSync(unwritable[2]));
  if (!lines[lines.length - 1].endsWith('ok')) {
    lines.push(JSON.stringify(refusals));
  }

  // Without a usable path, a new temporary file takes the trace.
  const temporary = [];
  for (const argument of [[], [null], [''], [5]]) {
    // Only one of the two options: read as a dictionary configuration.
    await contentTracing.startRecording({ categoryFilter: 'v8', mode: 1 });
    temporary.push(await contentTracing.stopRecording(...argument));
  }
  check('dictionary-config', same(JSON.parse(controls.lastTraceConfig()),
    { categoryFilter: 'v8', mode: 1 }));
  check('stop-temporary', temporary.every((file) => file !== '' &&
    !file.startsWith(dir) && fs.existsSync(file)) &&
    new Set(temporary).size === 4);

  console.log(lines.join('\n'));
  app.quit();
}
main();
