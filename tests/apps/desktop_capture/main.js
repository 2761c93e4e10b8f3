// Listing capture sources from a main script, over the desktop capture
// stand-in. Prints each failed check and exits 1 when any failed.
const assert = require('assert');
const v8 = require('v8');
const vm = require('vm');
const { app, BaseWindow, desktopCapturer } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const binding = process._linkedBinding('desktop_capturer');
const controls = process._linkedBinding('desktop_capturer_test');
const screenControls = process._linkedBinding('screen_test');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// Starts a capturer and answers {sources, failure, calls} once it reports.
const capture = (windows, screens, size, icons) => new Promise((resolve) => {
  const capturer = binding.createDesktopCapturer();
  const result = { calls: 0 };
  capturer._onFinished = (sources) => {
    result.calls += 1;
    result.sources = sources;
    setImmediate(() => resolve(result));
  };
  capturer._onFailure = (message) => {
    result.calls += 1;
    result.failure = message;
    setImmediate(() => resolve(result));
  };
  capturer.startCapture(windows, screens, size, icons);
});
const size = { width: 16, height: 9 };

const checks = {
  async 'windows: ids, titles, no display ids, icons only when asked'() {
    const one = new BaseWindow({ title: 'one' });
    const two = new BaseWindow({ title: 'two' });
    one.show();
    two.show();
    const plain = await capture(true, false, size, false);
    assert.strictEqual(plain.calls, 1);
    const names = plain.sources.map((source) => source.name);
    assert.ok(names.includes('one') && names.includes('two'), names);
    for (const source of plain.sources) {
      assert.deepStrictEqual(Object.keys(source),
                             ['name', 'id', 'thumbnail', 'display_id', 'appIcon']);
      assert.match(source.id, /^window:\d+:0$/);
      assert.strictEqual(source.display_id, '');
      assert.strictEqual(source.appIcon, null);
      assert.deepStrictEqual(source.thumbnail.getSize(), size);
    }
    const iconed = await capture(true, false, size, true);
    assert.ok(iconed.sources.every((source) => source.appIcon !== null &&
                                   !source.appIcon.isEmpty()));
    one.destroy();
    two.destroy();
  },

  async 'screens carry their display ids when matching'() {
    screenControls.addDisplay({ bounds: [1920, 0, 1200, 900], dpi: 96 });
    const matched = await capture(false, true, size, true);
    assert.deepStrictEqual(matched.sources.map((source) => source.display_id),
                           ['1', '2']);
    assert.ok(matched.sources.every((source) => source.appIcon === null));
    assert.match(matched.sources[1].id, /^screen:1:0$/);
    controls.setDirectXCapture(true, false);
    const unmatched = await capture(false, true, size, false);
    assert.deepStrictEqual(unmatched.sources.map((source) => source.display_id),
                           ['', '']);
    controls.reset();
    controls.setDeviceNames(['\\\\.\\DISPLAY2']);
    const fewer = await capture(false, true, size, false);
    assert.deepStrictEqual(fewer.sources.map((source) => source.display_id),
                           ['2', '']);
    controls.reset();
    controls.setUnreadableMonitor(0);
    const unreadable = await capture(false, true, size, false);
    assert.deepStrictEqual(unreadable.sources.map((s) => s.display_id),
                           ['', '2']);
    controls.reset();
    controls.setDeviceNames(null);
    const unnamed = await capture(true, true, size, false);
    assert.strictEqual(unnamed.failure.length, 22);
    controls.reset();
  },

  async 'a delegated picker completes at its selection or fails'() {
    controls.setDelegatedPicker(true);
    let pending = capture(true, true, { width: 0, height: 10 }, false);
    await nextTurn();
    assert.strictEqual(controls.delegatedListCount(), 1);
    controls.reportSelection();
    assert.strictEqual((await pending).calls, 1);
    assert.ok(Array.isArray((await pending).sources));

    pending = capture(true, true, size, false);
    await nextTurn();
    controls.reportSelection();
    await nextTurn();
    controls.reportThumbnail();
    assert.ok(Array.isArray((await pending).sources));

    pending = capture(true, true, size, false);
    await nextTurn();
    controls.dismissPicker();
    assert.strictEqual((await pending).failure, 'Failed to get sources.');
    controls.reset();
  },

  async 'capturers that cannot be made fail, nothing asked lists nothing'() {
    controls.setCapturerAvailable('window', false);
    assert.strictEqual((await capture(true, false, size, false)).failure.length,
                       22);
    controls.reset();
    assert.deepStrictEqual((await capture(false, false, size, false)).sources, []);
  },

  async 'argument errors and the module functions'() {
    const capturer = binding.createDesktopCapturer();
    assert.throws(() => capturer.startCapture(true, true, { width: 1 }, false),
                  TypeError);
    assert.throws(() => capturer.startCapture(true), TypeError);
    assert.strictEqual(binding.isDisplayMediaSystemPickerAvailable(), false);
    await assert.rejects(desktopCapturer.getSources({ types: ['screen'],
      thumbnailSize: { height: 1 } }), TypeError);
    const listed = await desktopCapturer.getSources({ types: ['screen'] });
    assert.strictEqual(listed.length, 2);
  },

  async 'a restarted capturer nobody keeps still answers'() {
    let answered = null;
    (() => {
      const capturer = binding.createDesktopCapturer();
      capturer._onFinished = (sources) => { answered = sources; };
      capturer._onFailure = () => { answered = 'failed'; };
      capturer.startCapture(false, true, size, false);
      capturer.startCapture(false, true, size, false);
    })();
    for (let i = 0; i < 3; ++i) {
      gc();
      await nextTurn();
    }
    for (let turn = 0; turn < 1000 && answered === null; ++turn) {
      await nextTurn();
    }
    assert.ok(Array.isArray(answered));
  },
};

app.whenReady().then(async () => {
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.error(`FAILED ${name}: ${error.stack}`);
    }
  }
  if (failed) process.exit(1);
  app.quit();
});
