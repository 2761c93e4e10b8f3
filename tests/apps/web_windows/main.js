// The web window and web-page view classes from the main script: each check
// prints "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const { app, BaseWindow, Menu, View, WebPageWindow, WebContentsView } =
    require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');
const menus = process._linkedBinding('menu_test');
require('v8').setFlagsFromString('--expose-gc');
const gc = require('vm').runInNewContext('gc');

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

function errorOf(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return null;
}

// Before ready: no window is made.
const early = errorOf(() => new WebPageWindow());

const checks = {
  'a web window before ready throws'() {
    assert.ok(early instanceof Error);
    assert.strictEqual(early.message.length, 47);
    assert.strictEqual(BaseWindow.getAllWindows().length, 0);
  },

  'a web window is a window with a page'() {
    const window = new WebPageWindow();
    assert.ok(window instanceof BaseWindow);
    const contents = window.webContents;
    assert.ok(contents);
    assert.strictEqual(window.webContents, contents);
    assert.strictEqual(typeof contents.loadPage, 'function');
    window.destroy();
  },

  'a web window shows a given page, and takes one options object'() {
    const view = new WebContentsView();
    const contents = view.webContents;
    const window = new WebPageWindow({ webContents: contents });
    assert.strictEqual(window.webContents, contents);
    const error = errorOf(() => new WebPageWindow({}, {}));
    assert.ok(error instanceof Error);
    window.destroy();
    assert.strictEqual(testing.hasPage(contents), false);
    assert.strictEqual(view.webContents, undefined);
  },

  async 'the page title becomes the window title unless prevented'() {
    const window = new WebPageWindow({ title: 'start' });
    const seen = [];
    window.on('page-title-updated', (event, title, explicit) => {
      seen.push([title, explicit]);
      if (title === 'kept out') {
        event.preventDefault();
      }
    });
    await new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage('data:text/html,<p>page</p>', {});
    });
    seen.length = 0;
    for (const title of ['first', 'kept out']) {
      assert.ok(testing.setDocumentTitle(window.webContents, title));
    }
    assert.strictEqual(window.getTitle(), 'first');
    assert.deepStrictEqual(seen, [['first', true], ['kept out', true]]);
    window.destroy();
  },

  async 'destroying the page closes the window and its children'() {
    const parent = new WebPageWindow();
    const child = new BaseWindow({ parent });
    const closed = [];
    parent.on('closed', () => closed.push('parent'));
    child.on('closed', () => closed.push('child'));
    parent.webContents.destroy();
    for (let i = 0; i < 5 && closed.length < 2; i++) {
      await nextTask();
    }
    assert.deepStrictEqual(closed.sort(), ['child', 'parent']);
    assert.strictEqual(parent.isDestroyed(), true);
    assert.strictEqual(child.isDestroyed(), true);
  },

  'the page gets the window background, hidden from scripts'() {
    const cases = [
      [{ transparent: true }, 0],
      [{ transparent: true, backgroundColor: '#123456' }, 0xFF123456],
      [{ backgroundColor: 'not a colour' }, 0xFFFFFFFF],
      [{}, null],
    ];
    for (const [options, color] of cases) {
      const webPreferences = {};
      const window = new WebPageWindow({ ...options, webPreferences });
      assert.strictEqual(testing.pageBackgroundColor(window.webContents),
                         color, JSON.stringify(options));
      assert.deepStrictEqual(Object.keys(webPreferences), ['show']);
      window.destroy();
    }
  },

  async 'closing asks the page, which may refuse once'() {
    const plain = new WebPageWindow();
    plain.close();
    assert.strictEqual(plain.isDestroyed(), false);
    for (let i = 0; i < 5 && !plain.isDestroyed(); i++) {
      await nextTask();
    }
    assert.strictEqual(plain.isDestroyed(), true);

    const window = new WebPageWindow();
    testing.closeCancelledCount();
    const before = testing.closeCancelledCount();
    assert.ok(testing.setBeforeUnload(window.webContents, false));
    window.close();
    for (let i = 0; i < 5; i++) {
      await nextTask();
    }
    assert.strictEqual(window.isDestroyed(), false);
    assert.strictEqual(testing.closeCancelledCount() - before, 1);
    testing.setBeforeUnload(window.webContents, true);
    window.close();
    for (let i = 0; i < 5 && !window.isDestroyed(); i++) {
      await nextTask();
    }
    assert.strictEqual(window.isDestroyed(), true);
    assert.strictEqual(testing.closeCancelledCount() - before, 1);
  },

  'a page view rejects contents that are not free'() {
    const window = new WebPageWindow();
    for (const [value, length] of [[{}, 41], [5, 41],
                                   [window.webContents, 51]]) {
      const error = errorOf(() => new WebContentsView({ webContents: value }));
      assert.ok(error instanceof Error, String(value));
      assert.strictEqual(error.message.length, length);
    }
    window.destroy();
    const view = new WebContentsView();
    assert.ok(view instanceof View);
    const adopted = new WebContentsView({ webContents: view.webContents });
    assert.strictEqual(adopted.webContents, view.webContents);
  },

  'a draggable region answers the caption hit test'() {
    const window = new WebPageWindow({ width: 300, height: 200 });
    assert.strictEqual(testing.hitTest(window, 10, 10), 0);
    testing.setDragRegions(window.webContents, [[0, 0, 100, 20, 1]]);
    const cases = [[10, 10, 2], [150, 10, 0], [10, 50, 0]];
    for (const [x, y, code] of cases) {
      assert.strictEqual(testing.hitTest(window, x, y), code, `${x},${y}`);
    }
    window.destroy();
    assert.strictEqual(testing.hitTest(window, 10, 10), -1);
  },

  'a prevented frame right click reaches the page as a client click'() {
    const window = new WebPageWindow({
      width: 300, height: 200, frame: false, thickFrame: false,
    });
    testing.setDragRegions(window.webContents, [[0, 0, 100, 20, 1]]);
    const seen = [];
    let prevent = true;
    window.on('system-context-menu', (event, point) => {
      seen.push(point);
      if (prevent) event.preventDefault();
    });
    // Handled as a click of the client area (1): the draggable region says
    // nothing meanwhile, and answers again afterwards.
    assert.strictEqual(testing.frameRightClick(window, 10, 7), 1);
    assert.strictEqual(testing.hitTest(window, 10, 7), 2);
    // Not prevented: the system's own handling follows.
    prevent = false;
    assert.strictEqual(testing.frameRightClick(window, 10, 7), -1);
    assert.deepStrictEqual(seen, [{ x: 10, y: 7 }, { x: 10, y: 7 }]);
    window.destroy();
  },

  'an ended renderer gives the process-gone event with its reason'() {
    const window = new WebPageWindow();
    const seen = [];
    window.webContents.on('render-process-gone', (event, details) => {
      seen.push(details);
    });
    const cases = [[0, 0], [4, 0], [3, 139], [2, 9]];
    for (const [status, code] of cases) {
      assert.ok(testing.endRenderer(window.webContents, status, code));
    }
    assert.deepStrictEqual(seen.map((d) => Object.keys(d)),
                           [['reason', 'exitCode'], ['reason', 'exitCode']]);
    assert.deepStrictEqual(seen.map((d) => d.exitCode), [139, 9]);
    assert.strictEqual(new Set(seen.map((d) => d.reason)).size, 2);
    window.destroy();
  },

  async 'the page follows its window: shown, hidden, focused'() {
    const window = new WebPageWindow({ width: 300, height: 200 });
    const contents = window.webContents;
    window.hide();
    assert.strictEqual(testing.pageState(contents)[0], 0);
    window.show();
    assert.strictEqual(testing.pageState(contents)[0], 1);
    window.focusOnWebView();
    assert.strictEqual(window.isWebViewFocused(), true);
    window.blurWebView();
    assert.strictEqual(window.isWebViewFocused(), false);
    // The window's activation reaches the page, and gives it the focus.
    window.blur();
    await nextTask();
    assert.deepStrictEqual(testing.pageState(contents).slice(1, 3),
                           [0, 0]);
    window.focus();
    await nextTask();
    assert.deepStrictEqual(testing.pageState(contents).slice(1, 3),
                           [1, 1]);
    window.destroy();
  },

  async 'a page committed in an active window takes the focus'() {
    const load = (window) => new Promise((resolve) => {
      window.webContents.once('did-finish-load', resolve);
      window.webContents.loadPage('data:text/html,<p>page', {});
    });
    const active = new WebPageWindow({ width: 300, height: 200 });
    const hidden = new WebPageWindow({ show: false });
    for (const window of [active, hidden]) window.blurWebView();
    active.focus();
    await Promise.all([load(active), load(hidden)]);
    assert.deepStrictEqual([active.isWebViewFocused(), hidden.isWebViewFocused()],
                           [true, false]);
    active.destroy();
    hidden.destroy();
  },

  'a page moves its window unless its bounds event is prevented'() {
    const window = new WebPageWindow({ x: 0, y: 0, width: 300, height: 200 });
    const seen = [];
    window.webContents.on('content-bounds-updated', (event, bounds) => {
      seen.push(bounds);
      if (bounds.width === 111) {
        event.preventDefault();
      }
    });
    assert.ok(testing.requestPageBounds(window.webContents,
                                        [10, 20, 320, 240]));
    assert.ok(testing.requestPageBounds(window.webContents,
                                        [50, 50, 111, 111]));
    assert.deepStrictEqual(window.getBounds(),
                           { x: 10, y: 20, width: 320, height: 240 });
    assert.deepStrictEqual(seen.map((b) => b.width), [320, 111]);
    window.destroy();
  },

  async 'a page fills its window in HTML full screen and leaves it'() {
    const window = new WebPageWindow();
    const seen = [];
    for (const name of ['enter-html-full-screen', 'leave-html-full-screen']) {
      window.on(name, () => seen.push(`window ${name}`));
      window.webContents.on(name, () => seen.push(`page ${name}`));
    }
    assert.ok(testing.setPageFullScreen(window.webContents, true));
    await nextTask();
    assert.strictEqual(window.isFullScreen(), true);
    assert.ok(testing.setPageFullScreen(window.webContents, false));
    await nextTask();
    assert.strictEqual(window.isFullScreen(), false);
    assert.deepStrictEqual(seen, [
      'page enter-html-full-screen', 'window enter-html-full-screen',
      'page leave-html-full-screen', 'window leave-html-full-screen',
    ]);
    window.destroy();
  },

  'a page view colours its page and keeps its own entries'() {
    for (const name of ['setBackgroundColor', 'setBorderRadius',
      'webContents']) {
      assert.ok(Object.getOwnPropertyNames(WebContentsView.prototype)
          .includes(name), name);
    }
    const view = new WebContentsView();
    view.setBackgroundColor('#80FF0000');
    let state = testing.pageViewState(view);
    assert.strictEqual(state.pageBackground, 0x80FF0000);
    assert.strictEqual(state.preferencesBackground, 0x80FF0000);
    // The page's widget shows the page's colour where it has not painted.
    assert.strictEqual(state.viewBackground, 0x80FF0000);
    // No colour: the view's background goes, the page gets its default.
    view.setBackgroundColor();
    state = testing.pageViewState(view);
    assert.strictEqual(typeof state.pageBackground, 'number');
    assert.notStrictEqual(state.pageBackground, 0x80FF0000);
    assert.strictEqual(state.preferencesBackground, null);
    // Stretches inside a flex layout: scale to minimum, unbounded, order
    // 1, weight 1, stretched across.
    assert.deepStrictEqual(state.flex, [3, 2, 0, 1, 1, 3]);
  },

  'a page view rounds its page once it is in a window'() {
    const view = new WebContentsView();
    view.setBorderRadius(12);
    assert.deepStrictEqual(testing.pageViewState(view).cornerRadii,
        [0, 0, 0, 0]);
    const window = new BaseWindow({ show: false });
    const root = new View();
    window.setContentView(root);
    root.addChildView(view);
    assert.deepStrictEqual(testing.pageViewState(view).cornerRadii,
        [12, 12, 12, 12]);
    // Neither halved nor bounded by the view's size; never below 0.
    view.setBorderRadius(5000);
    assert.deepStrictEqual(testing.pageViewState(view).cornerRadii,
        [5000, 5000, 5000, 5000]);
    view.setBorderRadius(-3);
    assert.deepStrictEqual(testing.pageViewState(view).cornerRadii,
        [0, 0, 0, 0]);
    window.destroy();
  },

  'a click in the page hides a menu bar that Alt showed'() {
    const menu = new Menu();
    menu.append({ label: '&File', submenu: new Menu() });
    const tapAlt = (window) => {
      menus.sendKey(window, 'down', 18, 4);
      menus.sendKey(window, 'up', 18, 0);
    };
    const window = new WebPageWindow({ autoHideMenuBar: true });
    window.setMenu(menu);
    tapAlt(window);
    assert.strictEqual(menus.menuBar(window).shown, true);
    assert.ok(testing.pageMouseDown(window.webContents));
    assert.strictEqual(menus.menuBar(window).shown, false);
    // A bar that stays stays.
    const plain = new WebPageWindow();
    plain.setMenu(menu);
    testing.pageMouseDown(plain.webContents);
    assert.strictEqual(menus.menuBar(plain).shown, true);
    window.destroy();
    plain.destroy();
  },

  'a renderer that answers again emits responsive'() {
    const window = new WebPageWindow({ show: false });
    const seen = [];
    window.webContents.on('responsive', (...args) => seen.push(args.length));
    assert.ok(testing.pageResponsive(window.webContents));
    assert.deepStrictEqual(seen, [1]);
    window.destroy();
  },

  async 'a collected page view destroys its contents'() {
    const contents = (() => new WebContentsView().webContents)();
    const kept = new WebContentsView();
    assert.strictEqual(testing.hasPage(contents), true);
    for (let i = 0; i < 10 && testing.hasPage(contents); i++) {
      gc();
      await nextTask();
    }
    assert.strictEqual(testing.hasPage(contents), false);
    assert.strictEqual(testing.hasPage(kept.webContents), true);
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
