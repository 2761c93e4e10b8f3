// Messages and errors between the main script, its pages and a utility
// child, as an application first uses them: sends made before the page's
// renderer exists, requests answered in sandboxed and Node.js preloads,
// errors that keep their class and message on every road, arguments that
// are refused, and a window's page once the window is destroyed. Each check
// prints "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const path = require('path');
const {
  app, ipc, utilityProcess, webContents, WebPageWindow,
} = require('vireo');

const pageUrl = 'file://' + path.join(__dirname, 'pages', 'page.html');
const preload = path.join(__dirname, 'preload.js');

function newWindow(preferences = {}) {
  return new WebPageWindow({
    webPreferences: { preload, contextIsolation: true, ...preferences },
  });
}

function load(contents) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(pageUrl, {});
  });
}

// The arguments of the next message on `channel` from `contents`.
function nextMessage(contents, channel) {
  return new Promise((resolve) => {
    const listener = (event, ...args) => {
      if (event.sender !== contents) return;
      ipc.removeListener(channel, listener);
      resolve(args);
    };
    ipc.on(channel, listener);
  });
}

function thrown(fn) {
  try {
    fn();
  } catch (error) {
    return error;
  }
  return null;
}

const checks = {
  async 'sends made before the renderer exists arrive in order'() {
    const window = newWindow();
    const contents = window.webContents;
    const heard = [];
    const all = new Promise((resolve) => {
      ipc.on('heard', function listener(event, number) {
        if (event.sender !== contents) return;
        heard.push(number);
        if (heard.length < 4) return;
        ipc.removeListener('heard', listener);
        resolve();
      });
    });
    assert.strictEqual(contents.send('early', 0), true);
    contents.loadPage(pageUrl, {});
    assert.strictEqual(contents.send('early', 1), true);
    contents.mainFrame.send('early', 2);
    assert.strictEqual(contents.send('early', 3), true);
    await all;
    assert.deepStrictEqual(heard, [0, 1, 2, 3]);
    window.destroy();
  },

  async 'requests and blocking sends end with the main script\'s answer or error'() {
    ipc.handle('ping', (event, number) => `pong ${number}`);
    ipc.handle('fails', () => {
      throw new RangeError('out of range');
    });
    ipc.handle('rejects', async () => {
      throw Object.assign(new Error('custom'), { name: 'LookupError' });
    });
    ipc.handle('throws-text', () => {
      throw 'plain text';
    });
    ipc.on('doubles', (event, number) => {
      event.returnValue = number * 2;
    });
    ipc.on('breaks', () => {
      throw new TypeError('listener broke');
    });
    const failure = (name, message) => ({ error: true, name, message });
    for (const sandbox of [true, false]) {
      const window = newWindow({ sandbox });
      const contents = window.webContents;
      await load(contents);
      const report = nextMessage(contents, 'invoked');
      contents.send('invoke');
      const [outcomes] = await report;
      assert.deepStrictEqual(outcomes, [
        { value: 'pong 1' },
        failure('RangeError', 'out of range'),
        failure('LookupError', 'custom'),
        failure('Error', 'plain text'),
        failure('Error', 'No handler registered for \'nobody\''),
      ], `requests, sandbox: ${sandbox}`);

      // The listener's error is the main script's uncaught one too.
      const uncaught = new Promise((resolve) => {
        process.once('uncaughtException', resolve);
      });
      const blocking = nextMessage(contents, 'sent-sync');
      contents.send('send-sync');
      const [ended] = await blocking;
      assert.strictEqual((await uncaught).message, 'listener broke');
      assert.deepStrictEqual(ended, [
        { value: 4 },
        failure('TypeError', 'listener broke'),
        { value: null },
      ], `blocking sends, sandbox: ${sandbox}`);
      window.destroy();
    }
  },

  async 'a frame\'s script errors reach the main script whole'() {
    const window = newWindow();
    await load(window.webContents);
    const frame = window.webContents.mainFrame;
    const cases = [
      ['null.x', TypeError, /null/],
      ['notDefined + 1', ReferenceError, /^notDefined is not defined$/],
      ['let = ;', SyntaxError, /./],
      ['Promise.reject(new RangeError("too far"))', RangeError, /^too far$/],
      ['throw Object.assign(new Error("odd"), { name: "OddError" })', Error,
        /^odd$/, 'OddError'],
    ];
    for (const [code, type, message, name = type.name] of cases) {
      const error = await frame.runScriptInWindow(code).then(
          () => assert.fail(`${code} resolved`), (reason) => reason);
      assert.ok(error instanceof type, `${code}: ${error}`);
      assert.strictEqual(error.name, name, code);
      assert.match(error.message, message, code);
      // The page's own stack, not one made in the main script.
      assert.ok(error.stack.includes(error.message), code);
      assert.ok(!error.stack.includes(__filename), code);
    }
    // A thrown value that is no error object stays as it was.
    await assert.rejects(frame.runScriptInWindow('throw { code: 7 }'),
                         (reason) => reason.code === 7);
    window.destroy();
  },

  async 'errors keep their class and message on a utility child\'s port'() {
    const child = utilityProcess.fork(path.join(__dirname, 'child.js'));
    const answer = new Promise((resolve) => {
      child.once('message', ({ data }) => resolve(data));
    });
    child.postMessage(new TypeError('to the child'));
    const { echo, own } = await answer;
    assert.ok(echo instanceof TypeError);
    assert.strictEqual(echo.message, 'to the child');
    assert.ok(own instanceof RangeError);
    assert.strictEqual(own.message, 'from the child');
    child.kill();
  },

  async 'wrong arguments are refused where they are given'() {
    for (const [args, position] of [[['x', 42], 2], [[7, () => 1], 1]]) {
      const error = thrown(() => ipc.handle(...args));
      assert.ok(error instanceof TypeError, String(args));
      assert.match(error.message, new RegExp(`^Argument ${position} `));
    }
    // The refused call registered nothing.
    ipc.handle('x', () => 1);
    ipc.removeHandler('x');

    // A value that does not clone throws the same error in the main script,
    // before and after the renderer exists, as in the page.
    const window = newWindow();
    const contents = window.webContents;
    const early = thrown(() => contents.send('cloned', () => 1));
    await load(contents);
    const late = thrown(() => contents.send('cloned', () => 1));
    const report = nextMessage(contents, 'clone-error');
    contents.send('clone');
    const [inPage] = await report;
    assert.ok(inPage, 'the page sent a function');
    for (const error of [early, late]) {
      assert.ok(error instanceof Error, String(error));
      assert.deepStrictEqual({ name: error.name, message: error.message },
                             inPage);
    }
    window.destroy();
  },

  async 'a page reads as destroyed once its window\'s destroy returns'() {
    const window = newWindow();
    const contents = window.webContents;
    await load(contents);
    const { id } = contents;
    window.destroy();
    assert.strictEqual(contents.isDestroyed(), true);
    assert.throws(() => contents.getTitle(), TypeError);
    assert.strictEqual(webContents.fromId(id), undefined);
    assert.ok(!webContents.getAllWebContents().includes(contents));
  },
};

// Windows come and go between the checks; the application stays.
app.on('window-all-closed', () => {});

app.whenReady().then(async () => {
  let failed = 0;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed++;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  console.log(`${Object.keys(checks).length - failed} passed`);
  process.exit(failed ? 1 : 0);
});
