// Two applications of different names, each holding its own lock, and a
// second instance of one of them that hands large data over to the first.
// The first argument names the role: "first" takes the lock and starts the
// others itself.
const { app } = require('vireo');
const { spawn } = require('child_process');
const path = require('path');

const kDataSize = 16 * 1024 * 1024;
const role = process.argv[2];

// Runs another instance and answers its trimmed output and exit code.
function run(appDir, instanceRole) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [appDir, instanceRole],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('close', (code) => resolve(`${code} [${out.trim()}]`));
  });
}

if (role === 'other') {
  console.log('other', app.requestSingleInstanceLock(),
    app.getPath('userData'));
  app.quit();
} else if (role === 'second') {
  // Data past the limit is refused before anything is handed over.
  let refused = 'none';
  try {
    app.requestSingleInstanceLock(new Uint8Array(64 * 1024 * 1024 + 1));
  } catch (error) {
    refused = error.constructor.name;
  }
  console.log('second', refused, app.hasSingleInstanceLock(),
    app.requestSingleInstanceLock({ blob: 'x'.repeat(kDataSize) }));
  app.quit();
} else {
  console.log('first', app.requestSingleInstanceLock(),
    app.getPath('userData'));
  let handedOver = 'nothing';
  app.on('second-instance', (event, argv, cwd, data) => {
    handedOver = `${argv.includes('second')} ${data.blob.length}`;
  });
  app.whenReady().then(async () => {
    console.log('other-exited', await run(path.join(__dirname, '..',
      'instance_b'), 'other'));
    console.log('second-exited', await run(__dirname, 'second'));
    console.log('handed-over', handedOver);
    app.quit();
  });
}
