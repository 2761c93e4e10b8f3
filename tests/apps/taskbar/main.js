// A window's taskbar button from the main script: each check prints
// "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const { app, BaseWindow, nativeImage } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');

const WM_COMMAND = 0x0111;
const THBN_CLICKED = 0x1800;

function icon() {
  return nativeImage.createFromBitmap(Buffer.alloc(4 * 4 * 4, 0xff),
                                      { width: 4, height: 4 });
}

function calls(window, method) {
  return testing.taskbarJournal(window).filter((c) => c.method === method);
}

const checks = {
  'progress mode words are exact'() {
    const window = new BaseWindow({ show: false });
    testing.clearTaskbarJournal();
    window.setProgressBar(0.5, { mode: 'paused' });
    window.setProgressBar(0.5, { mode: 'Paused' });
    window.setProgressBar(0.5);
    const states = calls(window, 'progressState').map((c) => c.state);
    assert.deepStrictEqual(states, [8, 2, 2]);
    assert.deepStrictEqual(
        calls(window, 'progressValue').map((c) => c.completed), [50, 50, 50]);
    window.close();
  },

  'a clicked thumbnail button runs its function with no arguments'() {
    const window = new BaseWindow({ show: false });
    const seen = [];
    assert.strictEqual(window.setTaskbarButtons([
      { icon: icon(), tooltip: 'first', click: (...a) => seen.push(['a', a]) },
      { icon: icon(), click: (...a) => seen.push(['b', a]) },
    ]), true);
    testing.injectMessage(window, WM_COMMAND, (THBN_CLICKED << 16) | 40002, 0);
    assert.deepStrictEqual(seen, [['b', []]]);
    const sent = calls(window, 'addButtons')[0].buttons;
    assert.strictEqual(sent.length, 7);
    assert.deepStrictEqual(sent.slice(0, 2).map((b) => [b.mask, b.tip]),
                           [[14, 'first'], [10, '']]);
    assert.strictEqual(testing.liveIcons(), 0);
    window.close();
  },

  'a button without an icon throws and changes nothing'() {
    const window = new BaseWindow({ show: false });
    let clicks = 0;
    window.setTaskbarButtons([{ icon: icon(), click: () => clicks++ }]);
    testing.clearTaskbarJournal();
    assert.throws(() => window.setTaskbarButtons([{ tooltip: 'no icon' }]),
                  TypeError);
    assert.throws(() => window.setTaskbarButtons('nothing'), TypeError);
    assert.strictEqual(testing.taskbarJournal(window).length, 0);
    testing.injectMessage(window, WM_COMMAND, (THBN_CLICKED << 16) | 40001, 0);
    assert.strictEqual(clicks, 1);
    window.close();
  },

  'buttons return after the taskbar button is made anew'() {
    const window = new BaseWindow({ show: false });
    window.setTaskbarButtons([{ icon: null, flags: ['disabled'] }]);
    testing.clearTaskbarJournal();
    testing.injectMessage(window, testing.taskbarButtonCreatedMessage(), 0, 0);
    const added = calls(window, 'addButtons');
    assert.strictEqual(added.length, 1);
    assert.strictEqual(added[0].buttons[0].flags, 1);
    assert.strictEqual(window.setTaskbarButtons(new Array(8).fill(
        { icon: null })), false);
    window.close();
  },

  'a zero-width clip clears it and a tooltip is sent'() {
    const window = new BaseWindow({ show: false });
    testing.clearTaskbarJournal();
    assert.strictEqual(
        window.setThumbnailClip({ x: 1, y: 2, width: 30, height: 40 }), true);
    assert.strictEqual(
        window.setThumbnailClip({ x: 1, y: 2, width: 0, height: 40 }), true);
    assert.strictEqual(window.setThumbnailToolTip('hello'), true);
    const clips = calls(window, 'clip').map((c) => c.clip);
    assert.deepStrictEqual(clips, [[1, 2, 31, 42], null]);
    assert.strictEqual(calls(window, 'tooltip')[0].text, 'hello');
    testing.setTaskbarResult('tooltip', -2147467259);
    assert.strictEqual(window.setThumbnailToolTip('refused'), false);
    testing.setTaskbarResult('tooltip', 0);
    window.close();
  },

  'an overlay reaches the taskbar and an empty one clears it'() {
    const window = new BaseWindow({ show: false });
    testing.clearTaskbarJournal();
    window.setOverlayIcon(icon(), 'busy');
    window.setOverlayIcon(null, '');
    const overlays = calls(window, 'overlay');
    assert.deepStrictEqual(overlays.map((c) => [c.hasOverlay, c.text]),
                           [[true, 'busy'], [false, '']]);
    assert.strictEqual(overlays[0].overlayAlpha[8 * 16 + 8], 255);
    assert.strictEqual(overlays[0].overlayAlpha[0], 0);
    window.close();
  },

  'shell properties: only the path gives path, separator and 0'() {
    const window = new BaseWindow({ show: false });
    window.setAppDetails({ appIconPath: 'C:\\app\\icon.ico' });
    assert.deepStrictEqual(testing.windowProperties(window),
                           { 3: 'C:\\app\\icon.ico,0' });
    window.setAppDetails({
      appId: 'org.example.app',
      appIconPath: 'icon.ico',
      appIconIndex: 2,
      relaunchCommand: 'run.exe',
      relaunchDisplayName: 'Run',
    });
    assert.deepStrictEqual(testing.windowProperties(window), {
      2: 'run.exe', 3: 'icon.ico,2', 4: 'Run', 5: 'org.example.app',
    });
    window.close();
  },

  'the badge shows on every window and 0 removes it'() {
    const windows = [new BaseWindow({ show: false }),
                     new BaseWindow({ show: false })];
    const overlays = () => windows.map((w) => calls(w, 'overlay').map(
        (c) => [c.hasOverlay, c.text]));
    testing.clearTaskbarJournal();
    assert.strictEqual(app.setBadgeCount(5), true);
    assert.strictEqual(app.getBadgeCount(), 5);
    app.setBadgeCount(0);
    const shown = [[true, '5 notifications'], [false, 'No notifications']];
    assert.deepStrictEqual(overlays(), [shown, shown]);
    testing.clearTaskbarJournal();
    app.setBadgeCount(100);
    assert.strictEqual(app.getBadgeCount(), 100);
    app.setBadgeCount();
    assert.strictEqual(app.getBadgeCount(), 0);
    const marked = [[true, 'More than 99 notifications'],
                    [true, 'New notification']];
    assert.deepStrictEqual(overlays(), [marked, marked]);
    const badge = calls(windows[0], 'overlay')[0].overlayAlpha;
    assert.strictEqual(badge[0], 0);
    assert.strictEqual(badge[8 * 16 + 8], 255);
    assert.throws(() => app.setBadgeCount('many'), TypeError);
    assert.strictEqual(testing.liveIcons(), 0);
    windows.forEach((w) => w.close());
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
