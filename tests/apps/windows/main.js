// The window and view classes from the main script: each check prints
// "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const { app, BaseWindow, ImageView, View, nativeImage } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');

const WM_SYSCOMMAND = 0x0112;
const SC_MINIMIZE = 0xF020;
const SC_CLOSE = 0xF060;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

function errorOf(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return null;
}

const checks = {
  'the Windows release the application sees'() {
    testing.setWindowsVersion(11);
    assert.strictEqual(app.isWindowsAbove11(), false);
    testing.setWindowsVersion(22);
    assert.strictEqual(app.isWindowsAbove11(), true);
  },

  'view constructor needs new'() {
    const error = errorOf(() => View());
    assert.ok(error instanceof Error);
    assert.strictEqual(error.message.length, 25);
    assert.ok(new View() instanceof View);
  },

  'corner radius follows the size, before bounds-changed'() {
    const view = new View();
    view.setBorderRadius(20);
    const seen = [];
    view.on('bounds-changed', () => seen.push(testing.clipRadii(view)));
    view.setBounds({ x: 0, y: 0, width: 100, height: 33 });
    view.setBounds({ x: 0, y: 0, width: 100, height: 31 });
    assert.deepStrictEqual(seen, [[16], []]);
    view.setBounds({ x: 0, y: 0, width: 100, height: 100 });
    assert.deepStrictEqual(testing.clipRadii(view), [20]);
    view.setBorderRadius(-1);
    assert.deepStrictEqual(testing.clipRadii(view), []);
  },

  'an image view shows its image in a window'() {
    assert.ok(errorOf(() => ImageView()) instanceof Error);
    const view = new ImageView();
    assert.ok(view instanceof View);
    const window = new BaseWindow({ show: false });
    window.contentView.addChildView(view);
    assert.deepStrictEqual(window.contentView.children, [view]);
    const image = nativeImage.createFromBitmap(Buffer.alloc(3 * 2 * 4, 0xff),
                                               { width: 3, height: 2 });
    view.setImage(image);
    assert.deepStrictEqual(testing.preferredSize(view), [3, 2]);
    view.setImage(null);
    assert.deepStrictEqual(testing.preferredSize(view), [0, 0]);
    assert.ok(errorOf(() => view.setImage(5)) instanceof TypeError);
    assert.ok(errorOf(() => view.setImage.call(new View(), image))
        instanceof TypeError);
    window.close();
  },

  'children are listed by exactly one parent'() {
    const a = new View();
    const b = new View();
    const c = new View();
    const d = new View();
    a.addChildView(c);
    a.addChildView(d, 0);
    assert.deepStrictEqual(a.children, [d, c]);
    a.addChildView(d, 99);
    assert.deepStrictEqual(a.children, [c, d]);
    b.addChildView(c);
    assert.deepStrictEqual(a.children, [d]);
    assert.deepStrictEqual(b.children, [c]);
    b.removeChildView(c);
    a.addChildView(c);
    assert.deepStrictEqual(a.children, [d, c]);
  },

  'a view cannot join its own tree'() {
    const a = new View();
    const b = new View();
    a.addChildView(b);
    for (const [parent, child] of [[a, a], [b, a]]) {
      const error = errorOf(() => parent.addChildView(child));
      assert.ok(error instanceof Error);
      assert.strictEqual(error.message.length, 39);
    }
    assert.deepStrictEqual(b.children, []);
  },

  async 'a layout function sees itself and an unbounded width'() {
    const host = new View();
    const child = new View();
    let receiver = null;
    let width = null;
    function layout(bounds) {
      receiver = this;
      width = bounds.width;
      return { size: { width: 10, height: 20 }, layouts: [] };
    }
    child.setLayout({ computeLayoutOfChildren: layout, orientation: 'nope' });
    assert.deepStrictEqual(testing.preferredSize(child), [10, 20]);
    assert.strictEqual(receiver, layout);
    assert.strictEqual(width, Infinity);
    host.setLayout({ orientation: 'Vertical', crossAxisAlignment: 'Stretch' });
    host.addChildView(child);
    host.setBounds({ x: 0, y: 0, width: 50, height: 50 });
    assert.deepStrictEqual(child.getBounds(),
                           { x: 0, y: 0, width: 50, height: 20 });
  },

  async 'a script layout places only children of the host'() {
    const host = new View();
    const child = new View();
    const stranger = new View();
    host.addChildView(child);
    host.setLayout({
      computeLayoutOfChildren: () => ({
        size: { width: 0, height: 0 },
        layouts: [
          { view: child, bounds: { x: 1, y: 2, width: 3, height: 4 } },
          { view: stranger, bounds: { x: 5, y: 5, width: 5, height: 5 } },
        ],
      }),
    });
    host.setBounds({ x: 0, y: 0, width: 30, height: 30 });
    assert.deepStrictEqual(child.getBounds(),
                           { x: 1, y: 2, width: 3, height: 4 });
    assert.deepStrictEqual(stranger.getBounds(),
                           { x: 0, y: 0, width: 0, height: 0 });
  },

  'windows open with defaults from no, null or numeric options'() {
    for (const options of [undefined, null, 5]) {
      const window = options === undefined ? new BaseWindow()
                                           : new BaseWindow(options);
      assert.deepStrictEqual(window.getSize(), [800, 600]);
      assert.strictEqual(window.isVisible(), true);
      assert.strictEqual(BaseWindow.fromId(window.id), window);
      assert.ok(window.getContentView() instanceof View);
      window.close();
    }
  },

  async 'the closed event is the last, and the lookup forgets the window'() {
    const window = new BaseWindow();
    const id = window.id;
    const events = [];
    for (const name of ['focus', 'blur', 'close', 'closed']) {
      window.on(name, () => events.push(name));
    }
    window.on('closed', () => {
      events.push(`lookup:${BaseWindow.fromId(id)}`);
      events.push(`listed:${BaseWindow.getAllWindows().includes(window)}`);
    });
    window.blur();
    window.close();
    await nextTask();
    await nextTask();
    assert.deepStrictEqual(events,
                           ['close', 'closed', 'lookup:null', 'listed:false']);
    const error = errorOf(() => window.getBounds());
    assert.ok(error instanceof TypeError);
    assert.strictEqual(error.message.length, 25);
    assert.strictEqual(errorOf(() => window.id).message.length, 25);
  },

  'a prevented close request keeps the window'() {
    const window = new BaseWindow();
    const id = window.id;
    window.once('close', (event) => event.preventDefault());
    window.close();
    assert.strictEqual(BaseWindow.fromId(id), window);
    assert.strictEqual(window.isVisible(), true);
    window.close();
    assert.strictEqual(BaseWindow.fromId(id), null);
  },

  'the system close menu item asks the window first'() {
    const window = new BaseWindow();
    const id = window.id;
    window.once('close', (event) => event.preventDefault());
    testing.injectMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    assert.strictEqual(BaseWindow.fromId(id), window);
    window.setClosable(false);
    testing.injectMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    assert.strictEqual(BaseWindow.fromId(id), window);
    window.setClosable(true);
    testing.injectMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    assert.strictEqual(BaseWindow.fromId(id), null);
  },

  'will-resize details hold only the edge'() {
    const window = new BaseWindow();
    let details = null;
    let bounds = null;
    window.on('will-resize', (event, newBounds, info) => {
      bounds = newBounds;
      details = info;
    });
    // A user drag of the bottom-right corner to 900 x 700.
    testing.injectSizing(window, 8, 0, 0, 900, 700);
    assert.deepStrictEqual(Object.keys(details), ['edge']);
    assert.strictEqual(details.edge, 'bottom-right');
    assert.deepStrictEqual(bounds, { x: 0, y: 0, width: 900, height: 700 });
    window.close();
  },

  'message hooks get wparam and lparam as 8-byte buffers'() {
    const window = new BaseWindow();
    const calls = [];
    window.hookWindowMessage(0x0010, () => calls.push('other'));
    window.hookWindowMessage(WM_SYSCOMMAND, () => calls.push('first'));
    assert.strictEqual(window.hookWindowMessage(WM_SYSCOMMAND, (w, l) => {
      calls.push([w.length, l.length, w.readBigUInt64LE(0),
                  Buffer.isBuffer(l)]);
    }), true);
    testing.injectMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    assert.deepStrictEqual(calls, [[8, 8, 0xF020n, true]]);
    assert.strictEqual(window.isWindowMessageHooked(WM_SYSCOMMAND), true);
    window.unhookWindowMessage(WM_SYSCOMMAND);
    assert.strictEqual(window.isWindowMessageHooked(WM_SYSCOMMAND), false);
    window.unhookAllWindowMessages();
    assert.strictEqual(window.isWindowMessageHooked(0x0010), false);
    window.close();
  },

  'flags take any value by truthiness; only a missing one throws'() {
    const window = new BaseWindow();
    for (const value of [0, '', null]) {
      window.setResizable(true);
      window.setResizable(value);
      assert.strictEqual(window.isResizable(), false, String(value));
    }
    window.setResizable({});
    assert.strictEqual(window.isResizable(), true);
    const error = errorOf(() => window.setResizable());
    assert.ok(error instanceof TypeError);
    assert.strictEqual(error.message.length, 33);
    window.close();
  },

  'set-size raises to the minimum and never goes negative'() {
    const window = new BaseWindow({ frame: false });
    window.setSize(-10, 50);
    assert.deepStrictEqual(window.getSize(), [0, 50]);
    window.setMinimumSize(300, 200);
    window.setSize(100, 100);
    assert.deepStrictEqual(window.getSize(), [300, 200]);
    window.close();
  },

  'a modal window keeps its parent'() {
    const parent = new BaseWindow();
    const child = new BaseWindow({ parent, modal: true });
    assert.strictEqual(parent.isEnabled(), false);
    const error = errorOf(() => child.setParentWindow(null));
    assert.ok(error instanceof Error);
    assert.strictEqual(error.message.length, 34);
    assert.strictEqual(child.getParentWindow(), parent);
    child.close();
    assert.strictEqual(parent.isEnabled(), true);
    parent.close();
  },

  'parents and children'() {
    const a = new BaseWindow();
    const b = new BaseWindow({ parent: new View() });
    assert.strictEqual(b.getParentWindow(), null);
    b.setParentWindow(a);
    b.setParentWindow(a);
    assert.deepStrictEqual(a.getChildWindows(), [b]);
    for (const value of [b, a, 5]) {
      const error = errorOf(() => a.setParentWindow(value));
      assert.ok(error instanceof Error);
      assert.strictEqual(error.message.length, 37);
    }
    b.close();
    assert.deepStrictEqual(a.getChildWindows(), []);
    a.close();
  },

  'the icon reaches the window world big and small'() {
    const square = (size) => nativeImage.createFromBitmap(
      Buffer.alloc(size * size * 4, 0xff), { width: size, height: size });
    const window = new BaseWindow({ show: false, icon: square(24) });
    const icons = () => {
      const record = testing.record(window);
      return [record.bigIcon, record.smallIcon];
    };
    // The nearest representation not narrower than the icon, else the widest.
    assert.deepStrictEqual(icons(), [24, 24]);
    window.setIcon(square(64));
    assert.deepStrictEqual(icons(), [64, 64]);
    assert.throws(() => window.setIcon('/no/such/icon.png'), Error);
    assert.throws(() => window.setIcon(5), Error);
    assert.deepStrictEqual(icons(), [64, 64]);
    window.close();
  },

  'colours, stacking, opacity and the platform handle'() {
    const window = new BaseWindow();
    window.setBackgroundColor('#80FF0000');
    assert.strictEqual(window.getBackgroundColor().toLowerCase(), '#ff0000');
    window.setBackgroundColor('nonsense');
    assert.strictEqual(window.getBackgroundColor().toLowerCase(), '#ffffff');
    window.setAlwaysOnTop(true, 5);
    assert.strictEqual(window.isAlwaysOnTop(), true);
    window.setOpacity(1.5);
    assert.strictEqual(window.getOpacity(), 1);
    window.setOpacity(-0.2);
    assert.strictEqual(window.getOpacity(), 0);
    window.setOpacity(NaN);
    assert.strictEqual(window.getOpacity(), 0);
    assert.strictEqual(window.getNativeWindowHandle().length, 8);
    window.accessibleTitle = 'Reader';
    assert.strictEqual(window.accessibleTitle, 'Reader');
    for (const set of [() => { window.accessibleTitle = 5; },
                       () => { window.contentView = {}; }]) {
      const error = errorOf(set);
      assert.ok(error instanceof TypeError);
      assert.strictEqual(error.message.length, 45);
    }
    window.snapped = true;
    assert.strictEqual(window.snapped, false);
    for (const value of [null, true, false, '#123456']) {
      window.setAccentColor(value);
    }
    assert.strictEqual(window.getAccentColor().toLowerCase(), '#123456');
    window.setAccentColor('not a colour');
    assert.strictEqual(window.getAccentColor().toLowerCase(), '#123456');
    assert.strictEqual(errorOf(() => window.setAccentColor(5)).message.length,
                       65);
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
