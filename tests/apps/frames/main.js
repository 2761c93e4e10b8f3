// Frame objects of the main process against pages in real renderers: one
// object per frame that follows its frame across renderers, the frame
// module's lookups, scripts run in frames, and messages and ports sent to a
// frame over its own channel. Each check prints "FAILED <name>: <why>" when
// it does not hold; the app then exits 1.
const assert = require('assert');
const path = require('path');
const {
  app, ipc, createMessageChannel, WebPageFrame, webPageFrame, WebPageWindow,
} = require('vireo');
// Windows come and go between the checks, which decide when to quit.
app.on('window-all-closed', () => {});

const pageUrl = (name) => 'file://' + path.join(__dirname, 'pages', name);
const preload = path.join(__dirname, 'preload.js');

const disposedText = (error) => error.message.length === 63;

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
    contents.loadPage(url, {});
  });
}

function next(emitter, name, filter = () => true) {
  return new Promise((resolve) => {
    const listener = (...args) => {
      if (!filter(...args)) return;
      emitter.removeListener(name, listener);
      resolve(args);
    };
    emitter.on(name, listener);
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

function newWindow() {
  return new WebPageWindow({
    webPreferences: { preload, contextIsolation: true, sandbox: false },
  });
}

// Before the application is ready the lookups refuse.
const early = [
  () => webPageFrame.fromId(1, 1),
  () => webPageFrame.fromFrameToken(1, 'zz'),
  () => webPageFrame.existingFromIds(1, 1),
  () => webPageFrame.existingFromNodeId(1),
].map((lookup) => thrown(lookup));

const checks = {
  'the lookups refuse before the application is ready'() {
    for (const error of early) {
      assert.ok(error instanceof Error);
      assert.strictEqual(error.message.length, 46);
    }
  },

  async 'a page has one object per frame, found by its ids and token'() {
    const window = newWindow();
    const contents = window.webContents;
    const main = contents.mainFrame;
    assert.ok(main instanceof WebPageFrame);
    assert.strictEqual(contents.mainFrame, main);
    const order = [];
    main.once('dom-ready', () => order.push('frame'));
    contents.once('dom-ready', () => order.push('contents'));
    await load(contents, pageUrl('main.html'));
    assert.deepStrictEqual(order, ['frame', 'contents']);
    assert.strictEqual(main.url, pageUrl('main.html'));
    assert.strictEqual(main.origin, 'file://');
    assert.strictEqual(main.name, '');
    assert.strictEqual(main.top, main);
    assert.strictEqual(main.parent, null);
    assert.strictEqual(main.visibilityState, 'visible');
    assert.strictEqual(main.lifecycleStateDescription, 'Active');
    assert.strictEqual(main.detached, false);
    assert.strictEqual(main.isDestroyed(), false);
    assert.ok(main.osProcessId > 0 && main.osProcessId !== process.pid);
    assert.match(main.frameToken, /^[0-9A-F]{32}$/);
    const { processId, routingId, frameTreeNodeId } = main;
    assert.strictEqual(webPageFrame.fromId(processId, routingId), main);
    assert.strictEqual(webPageFrame.existingFromIds(processId, routingId),
                       main);
    assert.strictEqual(webPageFrame.existingFromNodeId(frameTreeNodeId), main);
    assert.strictEqual(webPageFrame.fromFrameToken(processId, main.frameToken),
                       main);
    assert.strictEqual(
        webPageFrame.fromFrameToken(processId, main.frameToken.toLowerCase()),
        main);
    for (const [lookup, none] of [
      [() => webPageFrame.fromId(processId, 1 << 30), undefined],
      [() => webPageFrame.existingFromIds(processId, 1 << 30), null],
      [() => webPageFrame.existingFromNodeId(1 << 30), null],
      [() => webPageFrame.fromFrameToken(processId, 'zz'), null],
      [() => webPageFrame.fromFrameToken(processId, '0'.repeat(32)), null],
    ]) {
      assert.strictEqual(lookup(), none, String(lookup));
    }

    // The iframe's object is made when first asked for.
    const [inner] = main.frames;
    assert.strictEqual(main.frames.length, 1);
    assert.strictEqual(inner.name, 'inner');
    assert.strictEqual(inner.parent, main);
    assert.strictEqual(inner.top, main);
    assert.deepStrictEqual(inner.frames, []);
    assert.strictEqual(inner.processId, processId, 'same site, same renderer');
    assert.deepStrictEqual(main.framesInSubtree, [main, inner]);
    assert.strictEqual(main.frames[0], inner);

    // Members are read-only and the class makes no frames.
    assert.throws(() => { 'use strict'; main.url = 'x'; }, TypeError);
    const made = new WebPageFrame();
    assert.throws(() => made.url, TypeError);
    assert.throws(() => WebPageFrame.prototype.reload.call({}), TypeError);
    window.destroy();
  },

  async 'scripts run in the main world of a frame'() {
    const window = newWindow();
    await load(window.webContents, pageUrl('main.html'));
    const main = window.webContents.mainFrame;
    assert.strictEqual(await main.runScriptInWindow('Promise.resolve(5)'), 5);
    assert.strictEqual(
        await main.runScriptInWindow('document.querySelector("title").textContent'),
        'Frames of a page');
    assert.deepStrictEqual(await main.runScriptInWindow('({a: [1, "b"]})'),
                           { a: [1, 'b'] });
    await assert.rejects(main.runScriptInWindow('throw 7'), (e) => e === 7);
    await assert.rejects(main.runScriptInWindow('Promise.reject("no")'),
                         (e) => e === 'no');
    // A page's DOMException arrives as an error with its name and message.
    await assert.rejects(
      main.runScriptInWindow("throw new DOMException('bad', 'SyntaxError')"),
      (e) => e instanceof Error && e.name === 'SyntaxError' && e.message === 'bad');
    assert.strictEqual(await main.runScriptInWindow('typeof require', true),
                       'undefined');
    const error = thrown(() => main.runScriptInWindow('1', 'yes'));
    assert.ok(error instanceof TypeError);
    assert.strictEqual(error.message.length, 29);
    // Call stacks are collected only where the engine allows it.
    await assert.rejects(main.collectRendererScriptStack(),
                         (e) => e.message.length === 62);
    window.destroy();
  },

  async 'messages and ports reach the page over the frame channel'() {
    const window = newWindow();
    const contents = window.webContents;
    const main = contents.mainFrame;
    const heard = [];
    ipc.on('heard', (event, ...args) => heard.push(args));
    // Sent while the renderer frame is still to be made.
    main.send('early', 1, 'two');
    await load(contents, pageUrl('plain.html'));
    const until = async (count) => {
      while (heard.length < count) await new Promise((r) => setTimeout(r, 10));
    };
    await until(1);
    assert.deepStrictEqual(heard[0], ['early', [1, 'two'], 0]);

    main.send('plain', { deep: [true] });
    main.postMessage('no-ports', 'text', undefined);
    await until(3);
    assert.deepStrictEqual(heard.slice(1), [
      ['plain', [{ deep: [true] }], 0],
      ['no-ports', ['text'], 0],
    ]);

    // A bad transfer list sends nothing and leaves the port usable.
    const { port1, port2 } = createMessageChannel();
    assert.throws(() => main.postMessage('port', 1, port2), Error);
    assert.throws(() => main.postMessage('port', 1, [port2, port2]),
                  /duplicate/);
    assert.throws(() => main.send('plain', () => {}), Error);
    const reply = next(port1, 'message');
    port1.start();
    main.postMessage('port', 'hello', [port2]);
    port1.postMessage('ping');
    const [event] = await reply;
    assert.deepStrictEqual(event.data, { echo: 'ping', message: 'hello' });
    // The contents' own send shares the frame's channel.
    assert.strictEqual(contents.send('plain', 'from the contents'), true);
    await until(4);
    assert.deepStrictEqual(heard[3], ['plain', ['from the contents'], 0]);
    assert.strictEqual(heard.length, 4, 'nothing else arrived');
    ipc.removeAllListeners('heard');
    window.destroy();
  },

  async 'event details carry their frames'() {
    const window = newWindow();
    const contents = window.webContents;
    const ready = [];
    contents.on('navigation-ready-for-commit', (event) => {
      ready.push([event.isMainFrame, event.frame, event.initiator]);
    });
    const created = [];
    contents.on('frame-created', (event, details) => created.push(details));
    await load(contents, pageUrl('main.html'));
    const logged = next(contents, 'page-console-log');
    await contents.mainFrame.runScriptInWindow('console.log("hello")');
    const [message] = await logged;
    const [sub] = contents.mainFrame.frames;
    assert.deepStrictEqual(ready.map(([isMain]) => isMain), [true, false]);
    assert.strictEqual(ready[0][1], contents.mainFrame);
    assert.strictEqual(ready[1][1], sub);
    // The application's own load has no frame behind it.
    assert.strictEqual(ready[0][2], null);
    assert.ok(created.some((details) => details.frame === sub));
    assert.strictEqual(message.frame, contents.mainFrame);
    // A navigation the page starts names the page's frame as its initiator.
    const started = next(contents, 'did-start-navigation');
    await contents.mainFrame.runScriptInWindow('location.hash = "#moved"');
    const [navigation] = await started;
    assert.strictEqual(navigation.initiator, contents.mainFrame);
    window.destroy();
  },

  async 'a sub-frame keeps its object across renderers'() {
    const window = newWindow();
    const contents = window.webContents;
    let frame = null;
    let before = null;
    // The document's iframe is a frame of the page before its own document
    // commits, in the page's renderer.
    contents.on('did-start-navigation', (event, url, inPlace, isMain) => {
      if (isMain || frame) return;
      [frame] = contents.mainFrame.frames;
      const { processId, routingId, frameToken } = frame;
      before = { processId, routingId, token: frameToken };
    });
    let during = null;
    contents.on('did-frame-navigate', (event, url, code, text, isMain) => {
      if (isMain) return;
      // The host the frame left is still there, leaving its page.
      const left = webPageFrame.fromFrameToken(before.processId, before.token);
      during = {
        left,
        leftDetached: left && left.detached,
        leftAgain: webPageFrame.fromFrameToken(before.processId, before.token),
        oldIds: webPageFrame.existingFromIds(before.processId,
                                             before.routingId),
      };
    });
    const loaded = next(contents, 'did-frame-finish-load',
                        (event, isMain) => !isMain);
    await load(contents, pageUrl('cross.html'));
    await loaded;
    assert.ok(frame, 'the sub-frame was seen');
    assert.notStrictEqual(frame.processId, before.processId);
    assert.strictEqual(frame.name, 'elsewhere');
    assert.strictEqual(frame.parent, contents.mainFrame);
    assert.strictEqual(contents.mainFrame.frames[0], frame);
    assert.strictEqual(
        webPageFrame.existingFromNodeId(frame.frameTreeNodeId), frame);
    assert.strictEqual(
        webPageFrame.fromFrameToken(frame.processId, frame.frameToken), frame);
    assert.strictEqual(
        webPageFrame.fromId(frame.processId, frame.routingId), frame);
    assert.ok(during, 'the sub-frame navigated');
    assert.ok(during.left instanceof WebPageFrame);
    assert.notStrictEqual(during.left, frame);
    assert.strictEqual(during.leftDetached, true);
    assert.strictEqual(during.leftAgain, during.left);
    assert.strictEqual(during.oldIds, during.left);
    assert.strictEqual(frame.detached, false);
    assert.strictEqual(frame.url.startsWith('data:'), true);
    assert.strictEqual(frame.origin, 'null');
    window.destroy();
  },

  async 'a deleted frame keeps answering as a disposed one'() {
    const window = newWindow();
    const contents = window.webContents;
    await load(contents, pageUrl('main.html'));
    const [inner] = contents.mainFrame.frames;
    const { frameTreeNodeId, processId, frameToken } = inner;
    // A navigation of the main frame removes the iframe's node.
    await load(contents, pageUrl('plain.html'));
    assert.strictEqual(webPageFrame.existingFromNodeId(frameTreeNodeId), null);
    assert.strictEqual(webPageFrame.fromFrameToken(processId, frameToken),
                       null);
    assert.deepStrictEqual(contents.mainFrame.frames, []);
    assert.strictEqual(inner.isDestroyed(), true);
    assert.strictEqual(inner.detached, true);
    assert.strictEqual(inner.frameTreeNodeId, frameTreeNodeId);
    assert.strictEqual(inner.lifecycleStateDescription, '');
    for (const read of [
      () => inner.url, () => inner.name, () => inner.processId,
      () => inner.frames, () => inner.top, () => inner.reload(),
      () => inner.send('plain', 1), () => inner.postMessage('plain', 1),
    ]) {
      const error = thrown(read);
      assert.ok(error instanceof Error && disposedText(error), String(read));
    }
    // The ports of a post to a gone frame stay with the script.
    const { port1, port2 } = createMessageChannel();
    assert.throws(() => inner.postMessage('port', 1, [port2]), disposedText);
    const got = next(port1, 'message');
    port1.start();
    port2.postMessage('still here');
    assert.strictEqual((await got)[0].data, 'still here');
    await assert.rejects(inner.runScriptInWindow('1'), disposedText);
    await assert.rejects(inner.collectRendererScriptStack(), disposedText);
    window.destroy();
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
