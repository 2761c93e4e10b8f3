// One application run as several instances over one user-data directory.
// The last argument names the instance's role: "first" takes the lock and
// starts "second" itself, "third" runs after the first has gone; "blocked"
// runs where no lock can be made.
const { app } = require('vireo');
const { spawn } = require('child_process');

const role = process.argv[process.argv.length - 1];
const userData = app.getPath('userData');

if (role === 'blocked') {
  // A user-data folder the lock cannot be made in (the argument before the
  // role) throws, naming it.
  app.setPath('userData', process.argv[process.argv.length - 2]);
  try {
    console.log('blocked', app.requestSingleInstanceLock());
  } catch (error) {
    console.log('blocked', error.constructor.name, error.message,
      app.hasSingleInstanceLock());
  }
  app.quit();
} else if (role === 'second') {
  console.log('second', app.requestSingleInstanceLock({ a: 1, list: [2] }),
    app.hasSingleInstanceLock());
  app.quit();
} else if (role === 'third') {
  // Data that cannot be cloned throws, and takes no lock.
  let threw = false;
  try {
    app.requestSingleInstanceLock({ f() {} });
  } catch {
    threw = !app.hasSingleInstanceLock();
  }
  const locked = app.requestSingleInstanceLock();
  app.releaseSingleInstanceLock();
  console.log('third', threw, locked, app.hasSingleInstanceLock());
  app.quit();
} else {
  // A second request while the lock is held answers true at once.
  console.log('first', app.requestSingleInstanceLock(),
    app.requestSingleInstanceLock(), app.hasSingleInstanceLock());
  let handedOver = false;
  app.on('second-instance', (event, argv, cwd, data) => {
    handedOver = true;
    console.log('handed-over', argv.includes('second'),
      argv.includes(`--user-data-dir=${userData}`), cwd === userData,
      JSON.stringify(data));
  });
  app.whenReady().then(() => {
    const second = spawn(process.execPath,
      [__dirname, `--user-data-dir=${userData}`, 'second'],
      { cwd: userData, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    second.stdout.on('data', (chunk) => { out += chunk; });
    second.on('close', (code) => {
      console.log(`second-exited ${code} [${out.trim()}] ${handedOver}`);
      app.quit();
    });
  });
}
