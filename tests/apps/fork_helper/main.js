// fork() starts a Node helper that prints, answers over IPC and exits; one
// line per case.
const { app } = require('vireo');
const { fork } = require('child_process');
const path = require('path');

const helper = path.join(__dirname, 'helper.js');

function run(name, args, options) {
  const child = fork(helper, args, { ...options, silent: true });
  let out = '';
  let message = null;
  child.stdout.on('data', (data) => {
    out += data;
  });
  child.stderr.resume();
  child.on('message', (value) => {
    message = value;
  });
  child.send({ question: name });
  return new Promise((resolve) => {
    child.on('close', (code) => {
      resolve(`${name} ${JSON.stringify(out)} ${JSON.stringify(message)} ` +
              `${code}`);
    });
  });
}

app.whenReady().then(async () => {
  const lines = [
    await run('inherited', ['one']),
    await run('own-env', ['two'], { env: { HELPER_MARK: 'mark' } }),
    await run('own-value', [],
      { env: { ...process.env, VIREO_NODE_MODE: 'own' } }),
  ];
  console.log(lines.join('\n'));
  app.quit();
});
