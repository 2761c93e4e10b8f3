// A window's Windows messages as the main script hears them: each check
// prints "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const { app, BaseWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');

const WM_SIZE = 0x0005;
const WM_CONTEXTMENU = 0x007B;
const WM_MOUSEMOVE = 0x0200;

const checks = {
  'size messages give the state events'() {
    const window = new BaseWindow({ show: false });
    const events = [];
    for (const name of ['maximize', 'unmaximize', 'minimize', 'restore']) {
      window.on(name, () => events.push(name));
    }
    for (const kind of [2, 1, 0]) {
      testing.injectMessage(window, WM_SIZE, kind, 0);
    }
    assert.deepStrictEqual(events.map((e) => e.length), [8, 8, 7]);
    window.close();
  },

  'the system context menu event carries the screen point'() {
    const window = new BaseWindow({ show: false, frame: false });
    const seen = [];
    window.on('system-context-menu', (event, point) => {
      seen.push(point);
      event.preventDefault();
    });
    testing.injectMessage(window, WM_CONTEXTMENU, 0, (7 << 16) | 0xFFFB);
    assert.deepStrictEqual(seen, [{ x: -5, y: 7 }]);
    const plain = new BaseWindow({ show: false, thickFrame: false });
    plain.on('system-context-menu', () => seen.push('plain'));
    testing.injectMessage(plain, WM_CONTEXTMENU, 0, (7 << 16) | 0xFFFB);
    assert.strictEqual(seen.length, 1);
    window.close();
    plain.close();
  },

  'a pressed close button closes its overlay window'() {
    const window = new BaseWindow({
      frame: false, titleBarStyle: 'hidden', titleBarOverlay: true,
    });
    let closed = 0;
    window.on('closed', () => closed++);
    assert.strictEqual(testing.pressCloseButton(window), true);
    assert.strictEqual(closed, 1);
    assert.strictEqual(window.isDestroyed(), true);
    const framed = new BaseWindow({ show: false });
    assert.strictEqual(testing.pressCloseButton(framed), false);
    framed.close();
  },

  'a message hook sees its message with both parameters'() {
    const window = new BaseWindow({ show: false });
    const seen = [];
    window.hookWindowMessage(WM_MOUSEMOVE, (w, l) => {
      seen.push([w.length, l.length, l.readInt32LE(0)]);
    });
    testing.injectMessage(window, WM_MOUSEMOVE, 1, (20 << 16) | 10);
    assert.deepStrictEqual(seen, [[8, 8, (20 << 16) | 10]]);
    window.close();
  },

  'hook parameters are Buffers that keep their own bytes'() {
    const window = new BaseWindow({ show: false });
    const seen = [];
    window.hookWindowMessage(WM_MOUSEMOVE, (w, l) => seen.push([w, l]));
    for (const [w, l] of [[1, 0x10002], [7, -3]]) {
      testing.injectMessage(window, WM_MOUSEMOVE, w, l);
    }
    assert.ok(seen.flat().every((b) => Buffer.isBuffer(b) && b.length === 8));
    assert.deepStrictEqual(
        seen.map(([w, l]) => [w.readBigInt64LE(0), l.readBigInt64LE(0)]),
        [[1n, 0x10002n], [7n, -3n]]);
    // One buffer written by script changes no other.
    seen[0][0].fill(0xFF);
    assert.strictEqual(seen[0][1].readBigInt64LE(0), 0x10002n);
    assert.strictEqual(seen[1][0].readBigInt64LE(0), 7n);
    window.close();
  },

  async 'a run of messages reaches its hook in order, past a hook that throws'() {
    const window = new BaseWindow({ show: false });
    const seen = [];
    window.hookWindowMessage(WM_MOUSEMOVE, (w, l) => {
      const n = seen.filter((entry) => entry.startsWith('hook')).length + 1;
      seen.push(`hook${n}:${l.readInt32LE(0)}`);
      Promise.resolve().then(() => seen.push(`then${n}`));
      if (n === 1) throw new Error('the first hook fails');
    });
    // The failure reaches whoever delivered the run; the rest still came.
    assert.throws(() => testing.injectMessages(window, WM_MOUSEMOVE, 5, 3),
                  /the first hook fails/);
    // Promise callbacks wait for the end of the run, as after any call.
    assert.deepStrictEqual(seen, ['hook1:5', 'hook2:5', 'hook3:5']);
    await null;
    assert.deepStrictEqual(seen.slice(3), ['then1', 'then2', 'then3']);
    window.close();
  },
};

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
