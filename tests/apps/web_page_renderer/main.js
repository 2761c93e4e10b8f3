// Web windows whose pages commit in real renderer children: each check
// prints "FAILED <name>: <why>" when it does not hold; the app then exits 1.
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});
const testing = process._linkedBinding('window_test');

const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);

// Records every event of `contents` as [name, ...arguments].
function record(contents) {
  const events = [];
  const emit = contents.emit;
  contents.emit = function(name, event, ...args) {
    events.push([name, ...args]);
    return emit.call(this, name, event, ...args);
  };
  return events;
}

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

function until(condition) {
  return new Promise((resolve, reject) => {
    let tries = 0;
    const poll = () => {
      if (condition()) {
        resolve();
      } else if (++tries > 500) {
        reject(new Error('timed out'));
      } else {
        setTimeout(poll, 10);
      }
    };
    poll();
  });
}

function commandLineOf(pid) {
  return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
}

const checks = {
  async 'a titled page with an icon gives its events from a renderer'() {
    const window = new WebPageWindow();
    const contents = window.webContents;
    assert.strictEqual(testing.rendererPid(contents), 0);
    const events = record(contents);
    await load(contents, pageUrl('titled.html'));
    assert.strictEqual(events.map((e) => e[0].length).join(','),
                       '17,20,27,26,18,12,18,13,9,20,21,15,16');
    const title = events.find((e) => e[0] === 'page-title-updated');
    assert.deepStrictEqual(title.slice(1), ['Served by a renderer', true]);
    assert.strictEqual(window.getTitle(), 'Served by a renderer');
    const icons = events.find((e) => e[0] === 'page-favicon-updated');
    assert.deepStrictEqual(icons[1], [pageUrl('icon.png')]);
    const pid = testing.rendererPid(contents);
    assert.ok(pid > 0 && pid !== process.pid);
    assert.ok(commandLineOf(pid).includes('--type=renderer'));
    window.destroy();
  },

  async 'a data page reports the title its document has'() {
    const window = new WebPageWindow();
    const events = record(window.webContents);
    await load(window.webContents,
               'data:text/html,<title>From%20data</title><p>text</p>');
    const titles = events.filter((e) => e[0] === 'page-title-updated');
    assert.deepStrictEqual(titles.map((e) => e.slice(1)),
                           [['From data', true]]);
    window.destroy();
  },

  async 'every renderer is sandboxed unless the page asks otherwise'() {
    const cases = [
      [{}, true],
      [{ sandbox: true }, true],
      [{ sandbox: false }, false],
      [{ nodeIntegration: true }, false],
      [{ nodeIntegration: true, sandbox: true }, true],
    ];
    for (const [webPreferences, sandboxed] of cases) {
      const window = new WebPageWindow({ webPreferences });
      await load(window.webContents, pageUrl('titled.html'));
      const line = commandLineOf(testing.rendererPid(window.webContents));
      assert.strictEqual(!line.includes('--no-sandbox'), sandboxed,
                         JSON.stringify(webPreferences));
      window.destroy();
    }
  },

  async 'iframes of the document become frames of the page'() {
    const window = new WebPageWindow();
    const contents = window.webContents;
    const events = record(contents);
    const finished = [];
    contents.on('did-frame-finish-load', (event, main) => finished.push(main));
    await load(contents, pageUrl('framed.html'));
    await until(() => finished.length === 3);
    const hosts = testing.frameHosts(contents);
    assert.strictEqual(hosts.length, 3);
    const [main, first, second] = hosts;
    assert.strictEqual(main[1], -1);
    for (const child of [first, second]) {
      assert.strictEqual(child[1], main[0]);
      assert.strictEqual(child[2], main[2], 'same renderer');
      assert.notStrictEqual(child[3], main[3]);
      assert.strictEqual(child[4], 1);
    }
    assert.deepStrictEqual([first[5], first[6]],
                           [pageUrl('inner.html'), 'first']);
    assert.deepStrictEqual([second[5], second[6]], ['about:blank', 'second']);
    assert.deepStrictEqual(finished.sort(), [false, false, true]);
    // Each iframe's frame is announced once it is live in its renderer.
    assert.strictEqual(
        events.filter((e) => e[0] === 'frame-created').length, 2);
    // Only the main document's title reaches the page.
    assert.deepStrictEqual(
        events.filter((e) => e[0] === 'page-title-updated').map((e) => e[1]),
        ['Frames']);
    // Navigating the main frame again removes the old document's frames.
    await load(contents, pageUrl('titled.html'));
    assert.strictEqual(testing.frameHosts(contents).length, 1);
    window.destroy();
  },

  async 'an iframe of another site gets a sandboxed renderer of its own'() {
    for (const sandbox of [true, false]) {
      const window = new WebPageWindow({ webPreferences: { sandbox } });
      const contents = window.webContents;
      const finished = [];
      contents.on('did-frame-finish-load', (event, main) => finished.push(main));
      await load(contents, pageUrl('cross.html'));
      await until(() => finished.length === 2);
      const [main, inner] = testing.frameHosts(contents);
      assert.strictEqual(inner[1], main[0]);
      assert.notStrictEqual(inner[2], main[2]);
      assert.ok(inner[7] > 0 && inner[7] !== main[7]);
      assert.strictEqual(commandLineOf(main[7]).includes('--no-sandbox'),
                         !sandbox);
      // A sub-frame's renderer is sandboxed unless sub-frames get Node.
      assert.strictEqual(commandLineOf(inner[7]).includes('--no-sandbox'),
                         false);
      window.destroy();
    }
  },

  async 'another site commits in another renderer'() {
    const window = new WebPageWindow();
    const contents = window.webContents;
    await load(contents, pageUrl('titled.html'));
    const before = testing.frameHosts(contents)[0];
    const oldPid = testing.rendererPid(contents);
    const events = record(contents);
    await load(contents, 'data:text/html,<title>Elsewhere</title>');
    const after = testing.frameHosts(contents);
    assert.notStrictEqual(after[0][2], before[2]);
    assert.strictEqual(after[0][4], 1);
    assert.notStrictEqual(testing.rendererPid(contents), oldPid);
    // The host prepared for the navigation is not announced.
    assert.ok(!events.some((e) => e[0] === 'frame-created'));
    // The navigation events name the new renderer's frame.
    const navigated = events.find((e) => e[0] === 'did-frame-navigate');
    assert.deepStrictEqual(navigated.slice(5), [after[0][2], after[0][3]]);
    assert.deepStrictEqual(
        events.find((e) => e[0] === 'page-title-updated').slice(1),
        ['Elsewhere', true]);
    // The old host and its renderer go.
    await until(() => testing.frameHosts(contents).length === 1);
    await until(() => !fs.existsSync(`/proc/${oldPid}`) ||
                      fs.readFileSync(`/proc/${oldPid}/stat`, 'utf8')
                          .split(' ')[2] === 'Z');
    window.destroy();
  },

  async 'an ended renderer gives the process-gone event'() {
    const cases = [['SIGKILL', 'killed', 9], ['SIGABRT', 'crashed', 6]];
    for (const [signal, reason, exitCode] of cases) {
      const window = new WebPageWindow();
      const contents = window.webContents;
      await load(contents, pageUrl('titled.html'));
      const pid = testing.rendererPid(contents);
      assert.ok(app.getAppMetrics().some(
          (metric) => metric.type === 'Renderer' && metric.pid === pid));
      const gone = new Promise((resolve) => {
        contents.once('render-process-gone',
                      (event, details) => resolve(details));
      });
      process.kill(pid, signal);
      const details = await gone;
      assert.deepStrictEqual(details, { reason, exitCode }, signal);
      assert.strictEqual(testing.rendererPid(contents), 0);
      // The next load starts a new renderer.
      await load(contents, pageUrl('titled.html'));
      assert.ok(testing.rendererPid(contents) > 0);
      window.destroy();
    }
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
