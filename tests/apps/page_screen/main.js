// A page reads the window and display that show it: `screen`, the
// window's place and outer size, the visual viewport and the media
// features over them, in its frames and worlds, before and after a move,
// a resize, a display change and device emulation on and off; pages of
// a base window's view and offscreen pages see their own window's display.
// Prints "FAILED <name>: <why>" for each check that does not hold.
const { app, WebPageWindow, BaseWindow, WebContentsView } = require('vireo');
const path = require('path');
const windowControls = process._linkedBinding('window_test');
const screenControls = process._linkedBinding('screen_test');
app.on('window-all-closed', () => {});

const failures = [];
// Objects compare with their keys sorted.
const sorted = (value) => (value && typeof value === 'object' &&
  !Array.isArray(value)
  ? Object.fromEntries(Object.keys(value).sort()
    .map((key) => [key, sorted(value[key])]))
  : value);
const expect = (name, actual, expected) => {
  const a = JSON.stringify(sorted(actual));
  const e = JSON.stringify(sorted(expected));
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The colour at (x, y) of a native image, as 0xAARRGGBB.
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

const kPrimary = { bounds: [0, 0, 1920, 1080], workArea: [0, 40, 1920, 1040] };
const kSecond = { bounds: [1920, 0, 1280, 1024], workArea: [1920, 0, 1280, 984] };

app.whenReady().then(async () => {
  try {
    windowControls.setDisplays([kPrimary, kSecond]);
    const window = new WebPageWindow({ show: false, x: 100, y: 120,
      width: 640, height: 480, webPreferences: { contextIsolation: true,
        preload: path.join(__dirname, 'preload.js') } });
    const contents = window.webContents;
    await new Promise((resolve) => {
      contents.once('did-finish-load', resolve);
      contents.loadPage('file://' + path.join(__dirname, 'pages',
        'screen.html'), {});
    });
    const frame = contents.mainFrame;
    const facts = () => frame.runScriptInWindow('facts()');
    const content = window.getContentBounds();
    expect('first script', await frame.runScriptInWindow('first'),
      [content.width, content.height, 640, 480]);

    // [step, what changes, the page's facts after it]
    const steps = [
      ['start', () => {}, {
        screen: [1920, 1080, 0, 40, 1920, 1040, 24, 24],
        orientation: ['landscape-primary', 0],
        window: [100, 120, 100, 120, 640, 480],
        inner: [content.width, content.height, 1],
        viewport: [content.width, content.height, 1, 0, 0, 0, 0],
        media: [false, false], events: [],
      }],
      // A move fires no resize.
      ['move', () => window.setPosition(300, 200), {
        window: [300, 200, 300, 200, 640, 480], events: [],
      }],
      // Two resizes within a frame: one event at the window and one at
      // its visual viewport; query lists hear their changes after them.
      ['resize', () => { window.setSize(500, 400); window.setSize(520, 410); },
        { window: [300, 200, 300, 200, 520, 410],
          inner: [504, 371, 1], viewport: [504, 371, 1, 0, 0, 0, 0],
          events: ['window 504x371', 'viewport 504x371@1'] }],
      // Onto the other display: its screen and work area.
      ['other display', () => window.setPosition(2000, 100), {
        screen: [1280, 1024, 1920, 0, 1280, 984, 24, 24],
        window: [2000, 100, 2000, 100, 520, 410], events: [],
      }],
      // The display turns upright: the orientation hears it.
      ['display turned', () => screenControls.changeDisplay(1,
        { bounds: [1920, 0, 1024, 1280], workArea: [1920, 0, 1024, 1240] }, 3),
      { screen: [1024, 1280, 1920, 0, 1024, 1240, 24, 24],
        orientation: ['portrait-primary', 0],
        events: ['turn portrait-primary'] }],
      ['emulated', () => contents.enableDeviceEmulation({
        screenSize: { width: 400, height: 800 }, viewPosition: { x: 10, y: 20 },
        viewSize: { width: 320, height: 640 }, scale: 0.5,
        deviceScaleFactor: 2, screenPosition: 'mobile' }), {
        screen: [400, 800, 0, 0, 400, 800, 24, 24],
        window: [10, 20, 10, 20, 320, 640], inner: [320, 640, 2],
        viewport: [320, 640, 0.5, 0, 0, 0, 0], media: [true, true],
        events: ['window 320x640', 'viewport 320x640@0.5', 'device true'],
      }],
      // Only the scale: the visual viewport alone resizes.
      ['scale only', () => contents.enableDeviceEmulation({
        screenSize: { width: 400, height: 800 }, viewPosition: { x: 10, y: 20 },
        viewSize: { width: 320, height: 640 }, scale: 1,
        deviceScaleFactor: 2, screenPosition: 'mobile' }), {
        viewport: [320, 640, 1, 0, 0, 0, 0], events: ['viewport 320x640@1'],
      }],
      ['restored', () => contents.disableDeviceEmulation(), {
        screen: [1024, 1280, 1920, 0, 1024, 1240, 24, 24],
        window: [2000, 100, 2000, 100, 520, 410], inner: [504, 371, 1],
        viewport: [504, 371, 1, 0, 0, 0, 0], media: [false, false],
        events: ['window 504x371', 'viewport 504x371@1', 'device false'],
      }],
    ];
    let expected = {};
    for (const [name, change, changed] of steps) {
      change();
      await pause(100);
      expected = { ...expected, ...changed };
      const seen = await facts();
      const frameSeen = seen.frame;
      delete seen.frame;
      expect(name, seen, { events: [], ...expected, events: changed.events });
      // A frame of the page sees the same screen and window.
      expect(`${name} in the frame`, frameSeen,
        [...expected.screen.slice(0, 2), ...expected.window.slice(0, 2),
          ...expected.window.slice(4)]);
    }

    // The emulated scale paints the view at that scale.
    const red = (image) => [pixel(image, 40, 40), pixel(image, 60, 60)];
    expect('painted', red(await contents.capturePage()),
      ['0xFFFF0000', '0xFFFF0000']);
    contents.enableDeviceEmulation({ scale: 0.5 });
    await pause(50);
    expect('painted at half', red(await contents.capturePage()),
      ['0xFFFF0000', '0xFFFFFFFF']);
    contents.disableDeviceEmulation();
    await pause(50);
    await facts();

    // The visual viewport's page offsets follow the document's scroll.
    await frame.runScriptInWindow('scrollTo(0, 500)');
    expect('scrolled', (await facts()).viewport.slice(5), [0, 500]);
    expect('scroll heard', await frame.runScriptInWindow(
      'scrollTo(0, 700), [visualViewport.pageTop, events.splice(0)]'),
    [700, ['scroll 700']]);

    // Another world of the page has its own objects over the same facts.
    expect('isolated world', await frame.runScriptInWindow('isolated()'),
      [1024, 520, true, true, true, true]);
    // The display's scale is the page's device pixel ratio.
    window.setPosition(100, 120);
    screenControls.changeDisplay(0, { ...kPrimary, dpi: 144 }, 4);
    await pause(50);
    const kScaled = '[screen.width, screen.height, devicePixelRatio, ' +
      'matchMedia("(resolution: 1.5dppx)").matches]';
    expect('scaled display', await frame.runScriptInWindow(kScaled),
      [1280, 720, 1.5, true]);
    screenControls.changeDisplay(0, kPrimary, 4);

    // A window the page opens lays out at the size it asked for from its
    // first script on.
    const opened = new Promise((resolve) =>
      contents.once('did-create-window', (event, child) =>
        child.once('did-finish-load', () => resolve(child))));
    await frame.runScriptInWindow(
      "window.open('child.html', '', 'width=300,height=200'), true", true);
    const child = await opened;
    expect('opened window', await child.mainFrame.runScriptInWindow('first'),
      [300, 200, 300, 200]);
    child.close();

    // Pages in a base window's view and offscreen see the display their
    // window is on, as a page window's page does.
    windowControls.setDisplays([kPrimary, kSecond]);
    const kSeen = '[screen.width, screen.height, screenX, screenY]';
    const loaded = (page) => new Promise((resolve) => {
      page.once('did-finish-load', resolve);
      page.loadPage('data:text/html,<p>page', {});
    });
    const base = new BaseWindow({ show: false, x: 2000, y: 60, width: 400, height: 300 });
    const view = new WebContentsView();
    base.contentView.addChildView(view);
    view.setBounds({ x: 10, y: 20, width: 200, height: 100 });
    const offscreen = new WebPageWindow({ show: false, x: 2000, y: 50, width: 300,
      height: 200, webPreferences: { offscreen: true } });
    await Promise.all([loaded(view.webContents), loaded(offscreen.webContents)]);
    // [what, the change, the page, what it sees]
    const placed = [
      ['a base window\'s view on the second display', () => {}, view,
        [1280, 1024, 2000, 60]],
      ['the base window moved onto the first', () => base.setPosition(100, 100), view,
        [1920, 1080, 100, 100]],
      ['an offscreen page on the second display', () => {}, offscreen,
        [1280, 1024, 2000, 50]],
    ];
    for (const [name, change, page, seen] of placed) {
      change();
      await pause(50);
      expect(name, await page.webContents.mainFrame.runScriptInWindow(kSeen), seen);
    }
    offscreen.destroy();
    base.destroy();

    // A desktop screen does not turn: lock() rejects; an emulated phone's
    // may be locked while the page is full screen, and unlock() or the end
    // of full screen gives it back.
    const lock = (argument) => frame.runScriptInWindow(`(async () => {
      const turns = [];
      screen.orientation.onchange = () => turns.push(screen.orientation.type);
      let answer = 'resolved';
      if (${argument === undefined}) {
        answer = String(screen.orientation.unlock());
      } else {
        try { await screen.orientation.lock(${argument}); } catch (e) {
          answer = [e.name, e instanceof DOMException || e instanceof TypeError].join();
        }
      }
      screen.orientation.onchange = null;
      return [answer, screen.orientation.type, screen.orientation.angle,
        screen.width, screen.height, ...turns];
    })()`, true);
    const kDesktop = ['landscape-primary', 0, 1920, 1080];
    const locks = [
      ['desktop', "'landscape'", ['NotSupportedError,true', ...kDesktop]],
      ['no argument', '', ['TypeError,true', ...kDesktop]],
      ['unknown type', "'sideways'", ['TypeError,true', ...kDesktop]],
      ['phone, not full screen', () => contents.enableDeviceEmulation({
        screenPosition: 'mobile', screenSize: { width: 400, height: 800 } }),
      "'landscape'", ['SecurityError,true', 'portrait-primary', 0, 400, 800]],
      ['phone', () => frame.runScriptInWindow(
        'document.body.requestFullscreen()', true), "'landscape'",
      ['resolved', 'landscape-primary', 90, 800, 400, 'landscape-primary']],
      ['phone, the same again', "'landscape'",
        ['resolved', 'landscape-primary', 90, 800, 400]],
      ['phone, secondary', "'portrait-secondary'",
        ['resolved', 'portrait-secondary', 180, 400, 800, 'portrait-secondary']],
      ['phone, unlocked', undefined,
        ['undefined', 'portrait-primary', 0, 400, 800, 'portrait-primary']],
      ['phone, full screen left', async () => {
        await frame.runScriptInWindow('screen.orientation.lock("landscape")', true);
        await frame.runScriptInWindow('document.exitFullscreen()', true);
      }, "'portrait'", ['SecurityError,true', 'portrait-primary', 0, 400, 800]],
      ['the emulation ended', () => contents.disableDeviceEmulation(), "'any'",
        ['NotSupportedError,true', ...kDesktop]],
    ];
    for (const [name, ...row] of locks) {
      if (typeof row[0] === 'function') {
        await row.shift()();
        await pause(50);
      }
      const [argument, seen] = row;
      expect(`orientation lock: ${name}`, await lock(argument), seen);
    }

    expect('page classes', await frame.runScriptInWindow(
      '[typeof Screen, typeof ScreenOrientation, typeof VisualViewport, ' +
      'screen === screen, visualViewport === visualViewport]'),
    ['function', 'function', 'function', true, true]);
    window.destroy();
  } catch (e) {
    failures.push(`threw: ${e.stack}`);
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length) process.exit(1);
  console.log('all checks passed');
  app.quit();
});
