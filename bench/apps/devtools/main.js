// The developer-tools protocol through one client, in one run: 2,000
// serial Runtime.evaluate round trips and a heap snapshot of 64 MB of
// objects, against a page of a second application (--remote-debugging-port)
// and against plain Node 18 under its own inspector (--inspect). The first
// arguments are plain Node's path and the folder of the libnode it runs
// with. Prints "<name> <milliseconds>" lines.
const path = require('path');
const { spawn } = require('child_process');
const { app, WebPageWindow } = require('vireo');

if (process.argv.includes('target')) {
  app.whenReady().then(async () => {
    const window = new WebPageWindow({ show: false });
    window.webContents.once('did-finish-load', () => console.log('ready'));
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'page.html'), {});
  });
} else {
  const CDP = require(path.join(__dirname, '../../../tests/support/' +
    'devtools_client/node_modules/chrome-remote-interface'));
  const now = () => Number(process.hrtime.bigint()) / 1e6;

  // Starts `command`, waits for `pattern` on its output, answers the match
  // and the child.
  function start(command, args, pattern, env = process.env) {
    const child = spawn(command, args,
      { stdio: ['ignore', 'pipe', 'pipe'], env });
    let seen = '';
    return new Promise((resolve, reject) => {
      const look = (chunk) => {
        seen += chunk;
        const found = pattern.exec(seen);
        if (found) resolve({ child, found });
      };
      child.stdout.on('data', look);
      child.stderr.on('data', look);
      child.on('exit', () => reject(new Error(`${command} ended: ${seen}`)));
    });
  }

  async function measure(name, target) {
    const client = await CDP({ target, local: true });
    await client.Runtime.evaluate({ expression: '1' });
    let t0 = now();
    for (let i = 0; i < 2000; i++) {
      await client.Runtime.evaluate({ expression: `${i} + 1`,
        returnByValue: true });
    }
    console.log(`${name}-evaluate-2000 ${(now() - t0).toFixed(3)}`);
    let bytes = 0;
    client.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => {
      bytes += chunk.length;
    });
    t0 = now();
    await client.HeapProfiler.takeHeapSnapshot({ reportProgress: false });
    console.log(`${name}-heap-snapshot ${(now() - t0).toFixed(3)}`);
    await client.close();
    return bytes;
  }

  app.whenReady().then(async () => {
    const node = process.argv.find((a) => a.endsWith('/node'));
    const libnode = process.argv[process.argv.indexOf(node) + 1];
    let code = 0;
    try {
      const target = await start(process.execPath,
        [__filename, 'target', '--remote-debugging-port=0'],
        /ws:\/\/127\.0\.0\.1:(\d+)\/devtools\/browser[\s\S]*ready/);
      const port = target.found[1];
      const page = (await CDP.List({ host: '127.0.0.1', port }))
        .find((t) => t.type === 'page');
      await measure('vireo', page.webSocketDebuggerUrl);
      target.child.kill();
      if (node) {
        const plain = await start(node, ['--inspect=127.0.0.1:0',
          path.join(__dirname, 'node_target.js')],
        /(ws:\/\/127\.0\.0\.1:\d+\/[0-9a-f-]+)/,
        { ...process.env, LD_LIBRARY_PATH: libnode });
        await measure('node', plain.found[1]);
        plain.child.kill();
      }
    } catch (e) {
      console.error(e.stack);
      code = 1;
    }
    app.exit(code);
  });
}
