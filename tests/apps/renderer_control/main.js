// The main script acts on a page's renderer: its ids, ending it, waking
// a hidden page by turning throttling off, and the WebRTC preferences.
// Prints "FAILED <name>: <why>" for each check that does not hold.
const { app, BaseWindow, Menu, WebPageWindow, webContents } =
  require('vireo');
const fs = require('fs');
const path = require('path');
const testing = process._linkedBinding('window_test');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (what) => {
  for (let i = 0; i < 500 && !(await what()); i++) await pause(10);
};

// Counts the page's animation frames.
const kPage = 'data:text/html,<script>window.frameCount = 0;' +
  '(function count() { frameCount++; requestAnimationFrame(count); })();' +
  '</script>';

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

const alive = (pid) => fs.existsSync(`/proc/${pid}`) &&
    fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(' ')[2] !== 'Z';

// The colour at (x, y) of a native image, as 0xAARRGGBB.
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

// Red in a view up to 400 pixels wide, else blue.
const kNarrowPage = 'data:text/html,<style>body { margin: 0; } div { ' +
  'width: 50px; height: 50px; background: rgb(0, 0, 255); } ' +
  '@media (max-width: 400px) { div { background: rgb(255, 0, 0); } }' +
  '</style><div></div>';

const checks = {
  async 'ids and equality'() {
    const window = new WebPageWindow({ show: false });
    const other = new WebPageWindow({ show: false });
    const contents = window.webContents;
    await load(contents, kPage);
    expect('process id', contents.getProcessId() > 0, true);
    expect('os pid', contents.getOSProcessId(), testing.rendererPid(contents));
    expect('os pid alive', alive(contents.getOSProcessId()), true);
    expect('equal to its lookup',
           contents.equal(webContents.fromId(contents.id)), true);
    expect('unequal to another', contents.equal(other.webContents), false);
    window.destroy();
    other.destroy();
    // A page with Node sees its renderer's pid as its own.
    const node = new WebPageWindow({ show: false,
      webPreferences: { nodeIntegration: true, contextIsolation: false } });
    await load(node.webContents,
               'file://' + path.join(__dirname, 'pages', 'node.html'));
    expect('page pid', await node.webContents.mainFrame.runScriptInWindow(
        'process.pid'), node.webContents.getOSProcessId());
    node.destroy();
  },

  async 'ending the renderer'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    await load(contents, kPage);
    const pid = contents.getOSProcessId();
    expect('not crashed', contents.isCrashed(), false);
    const gone = new Promise((resolve) => {
      contents.once('render-process-gone', (event, details) => resolve(details));
    });
    contents.forcefullyCrashRenderer();
    expect('gone', await gone, { reason: 'killed', exitCode: 2 });
    await until(() => !alive(pid));
    expect('child ended', alive(pid), false);
    expect('crashed', contents.isCrashed(), true);
    // Ending a page without a renderer does nothing.
    contents.forcefullyCrashRenderer();
    await load(contents, kPage);
    expect('crashed after reload', contents.isCrashed(), false);
    window.destroy();
  },

  async 'throttling off wakes a hidden page'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    await load(contents, kPage);
    const count = () => contents.mainFrame.runScriptInWindow('frameCount');
    window.showInactive();
    await until(async () => await count() > 2);
    window.hide();
    await pause(100);
    const stopped = await count();
    await pause(200);
    expect('hidden page stopped', await count(), stopped);
    expect('throttled', contents.getBackgroundThrottling(), true);
    contents.setBackgroundThrottling(false);
    expect('not throttled', contents.getBackgroundThrottling(), false);
    await until(async () => await count() > stopped + 2);
    expect('woken', await count() > stopped + 2, true);
    contents.setBackgroundThrottling(true);
    await pause(100);
    const again = await count();
    await pause(200);
    expect('stopped again', await count(), again);
    window.destroy();
  },

  async 'the owner window decides its throttling by its pages'() {
    const window = new WebPageWindow({ show: false });
    const other = new BaseWindow({ show: false });
    const contents = window.webContents;
    const throttles = () =>
      [testing.windowThrottles(window), testing.windowThrottles(other)];
    expect('both throttle', throttles(), [true, true]);
    contents.setBackgroundThrottling(false);
    expect('the page holds its window', throttles(), [false, true]);
    contents.setOwningWindow(null);
    expect('no owner', throttles(), [true, true]);
    contents.setOwningWindow(other);
    expect('moved', throttles(), [true, false]);
    contents.setOwningWindow(window);
    expect('back', throttles(), [false, true]);
    let thrown = null;
    try {
      contents.setOwningWindow({});
    } catch (e) {
      thrown = e.constructor.name;
    }
    expect('no window', thrown, 'TypeError');
    expect('kept', throttles(), [false, true]);
    window.destroy();
    other.destroy();
  },

  async 'device emulation'() {
    const window = new WebPageWindow({ show: false, width: 800, height: 600,
      useContentSize: true });
    const contents = window.webContents;
    await load(contents, kNarrowPage);
    const corner = async () =>
      pixel(await contents.capturePage({ x: 0, y: 0, width: 4, height: 4 }),
            1, 1);
    expect('real width', await corner(), '0xFF0000FF');
    contents.enableDeviceEmulation({ screenPosition: 'mobile',
      viewSize: { width: 320, height: 480 } });
    await until(async () => await corner() === '0xFFFF0000');
    expect('emulated rule', await corner(), '0xFFFF0000');
    // A phone's screen: a coarse pointer that cannot hover, and the device
    // pixels per CSS pixel asked for (0 keeps the real ones).
    const screen = () => contents.mainFrame.runScriptInWindow(
        `[devicePixelRatio, matchMedia('(pointer: coarse)').matches,
          matchMedia('(hover)').matches]`);
    expect('mobile screen', await screen(), [1, true, false]);
    contents.enableDeviceEmulation({ screenPosition: 'desktop',
      deviceScaleFactor: 2.5, viewSize: { width: 320, height: 480 } });
    await until(async () => (await screen())[0] === 2.5);
    expect('scaled desktop screen', await screen(), [2.5, false, true]);
    contents.disableDeviceEmulation();
    await until(async () => await corner() === '0xFF0000FF');
    expect('real width again', await corner(), '0xFF0000FF');
    expect('real screen again', await screen(), [1, false, true]);
    let thrown = null;
    try {
      contents.enableDeviceEmulation({ screenPosition: 'tv' });
    } catch (e) {
      thrown = e.constructor.name;
    }
    expect('bad parameters', thrown, 'TypeError');
    window.destroy();
  },

  async 'keys the page leaves reach the menu unless ignored or prevented'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    const clicks = [];
    const menu = new Menu();
    menu.append({ label: 'Quit', accelerator: 'Ctrl+Q',
      click: () => clicks.push('quit') });
    window.setMenu(menu);
    await load(contents, 'data:text/html,<p>keys</p>');
    const press = () => {
      contents.sendInputEvent({ type: 'keyDown', keyCode: 'Q',
        modifiers: ['control'] });
      contents.sendInputEvent({ type: 'keyUp', keyCode: 'Q',
        modifiers: ['control'] });
    };
    press();
    await pause(50);
    expect('accelerator runs', clicks, ['quit']);
    contents.setIgnoreMenuShortcuts(true);
    press();
    await pause(50);
    expect('ignored', clicks, ['quit']);
    contents.setIgnoreMenuShortcuts(false);
    press();
    await pause(50);
    expect('runs again', clicks, ['quit', 'quit']);
    // A key-down the page prevents stays with it; the next one it leaves.
    await load(contents, 'data:text/html,<p>keys</p><script>' +
      'let keep = true; let seen = 0; ' +
      "document.addEventListener('keydown', (e) => { " +
      'document.title = String(++seen); ' +
      'if (keep) e.preventDefault(); keep = false; });</script>');
    press();
    await pause(50);
    expect('prevented', clicks, ['quit', 'quit']);
    press();
    await pause(50);
    expect('left by the page', clicks, ['quit', 'quit', 'quit']);
    expect('page saw both', contents.getTitle(), '2');
    window.destroy();
  },

  async 'WebRTC preferences'() {
    const window = new WebPageWindow({ show: false });
    const contents = window.webContents;
    const syncs = () => testing.rendererPrefsSyncCount(contents);
    expect('default range', contents.getWebRTCUDPPortRange(),
           { min: 0, max: 0 });
    const type = 'Ports need whole numbers min, max';
    const bounds = "'max' must be under 65536, and 'min' 0 only if 'max' is 0";
    const order = "'min' must be no greater than the 'max' port";
    const cases = [
      [{ min: 0, max: 0 }, null],
      [{ min: 0, max: 10 }, bounds],
      [{ min: 10, max: 65536 }, bounds],
      [{ min: 20, max: 10 }, order],
      [{ min: -1, max: 10 }, type],
      [{ min: 1.5, max: 2 }, type],
      [{ min: 1, max: NaN }, type],
      [{ min: 1 }, type],
      [{ min: '1', max: '2' }, type],
      [7, type],
    ];
    for (const [range, error] of cases) {
      let thrown = null;
      try {
        contents.setWebRTCUDPPortRange(range);
      } catch (e) {
        thrown = e.message;
      }
      expect(`range ${JSON.stringify(range)}`, thrown, error);
    }
    expect('refused ranges change nothing', contents.getWebRTCUDPPortRange(),
           { min: 0, max: 0 });
    const before = syncs();
    contents.setWebRTCUDPPortRange({ min: 100, max: 200 });
    contents.setWebRTCUDPPortRange({ min: 100, max: 200 });
    expect('same range syncs once', syncs() - before, 1);
    expect('range', contents.getWebRTCUDPPortRange(), { min: 100, max: 200 });

    expect('default policy', contents.getWebRTCIPHandlingPolicy(), 'default');
    const policy = syncs();
    contents.setWebRTCIPHandlingPolicy('default');
    expect('same policy syncs nothing', syncs() - policy, 0);
    contents.setWebRTCIPHandlingPolicy('disable_non_proxied_udp');
    expect('policy', contents.getWebRTCIPHandlingPolicy(),
           'disable_non_proxied_udp');
    expect('policy syncs', syncs() - policy, 1);
    // The image-animation policy: each known text tells the contents, an
    // unknown one nothing.
    const animation = syncs();
    for (const text of ['noAnimation', 'sometimes', 'animateOnce']) {
      contents.setImageAnimationPolicy(text);
    }
    expect('animation policies sync', syncs() - animation, 2);

    expect('not muted', contents.isAudioMuted(), false);
    contents.setAudioMuted(true);
    expect('muted', contents.isAudioMuted(), true);
    window.destroy();
  },
};

app.whenReady().then(async () => {
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (e) {
      failures.push(`${name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
