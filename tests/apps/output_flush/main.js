// Output written just before the application ends reaches a slow reader in
// full, whichever way the application ends. Started plainly, it is the
// reader: for each case it starts the application again as the writer (the
// executable spawned directly, a second application) and reads the
// writer's pipe in steps, pausing the stream after each chunk.
const { app } = require('vireo');
const { spawn } = require('child_process');

const kChunk = `${'x'.repeat(9999)}\n`;
const kLine = 'y'.repeat(49);
const kLastLine = `last${'z'.repeat(45)}`;
// 490 chunks and 2,000 lines of 50 bytes: 5,000,000 bytes.
const kExpected = kChunk.repeat(490) + `${kLine}\n`.repeat(1999) +
  `${kLastLine}\n`;

function write(road, streamName) {
  const stream = process[streamName];
  const log = streamName === 'stderr' ? console.error : console.log;
  for (let i = 0; i < 490; i++) {
    stream.write(kChunk);
  }
  for (let i = 0; i < 1999; i++) {
    log(kLine);
  }
  log(kLastLine);
  if (road === 'quit') {
    app.quit();
  } else if (road === 'exit') {
    process.exit(7);
  } else if (road === 'signal') {
    process.kill(process.pid, 'SIGTERM');
  } else if (road === 'fatal') {
    process._linkedBinding('script_utilities').triggerFatalErrorForTesting();
  }
}

function readSlowly(road, streamName) {
  const env = { ...process.env };
  delete env.VIREO_NODE_MODE;
  const child = spawn(process.execPath,
    [__dirname, 'writer', road, streamName], { env });
  const measured = child[streamName];
  const other = streamName === 'stdout' ? child.stderr : child.stdout;
  const chunks = [];
  measured.on('data', (data) => {
    chunks.push(data);
    measured.pause();
    setImmediate(() => measured.resume());
  });
  other.resume();
  return new Promise((resolve) => {
    child.on('close', (code, signal) => {
      const text = Buffer.concat(chunks).toString('latin1');
      // What follows the writer's output (a fatal report, a sanitizer's
      // summary on standard error) does not count.
      const received = text.startsWith(kExpected) ? 'all' : text.length;
      const lastLine = text.includes(`\n${kLastLine}\n`) ? 'last-line' :
        'no-last-line';
      resolve(`${road} ${streamName} ${received} ${lastLine} ` +
              `${code ?? signal}`);
    });
  });
}

const writerAt = process.argv.indexOf('writer');
if (writerAt >= 0) {
  const [road, streamName] = process.argv.slice(writerAt + 1);
  app.whenReady().then(() => write(road, streamName));
} else {
  app.whenReady().then(async () => {
    const lines = [];
    for (const [road, streamName] of [
      ['quit', 'stdout'], ['quit', 'stderr'], ['exit', 'stdout'],
      ['signal', 'stdout'], ['fatal', 'stdout']]) {
      lines.push(await readSlowly(road, streamName));
    }
    console.log(lines.join('\n'));
    app.quit();
  });
}
