// Standard globals web code uses unguarded, seen by a page in a real
// renderer: the named element constructors, CSS.supports and CSS.escape,
// reportError, PerformanceObserver, document.scrollingElement,
// document.adoptNode, document.fonts with FontFace, navigator.sendBeacon,
// the navigator's interfaces, the formdata event and slotted nodes' slots. Prints "FAILED <name>: <why>"
// for each check that does not hold, then exits 1.
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

async function resultsOf(contents) {
  for (let i = 0; i < 500; i++) {
    const results = await contents.mainFrame.runScriptInWindow(
      'window.done ? window.results : null');
    if (results) return results;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

async function main() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'globals.html'), {});
  });
  const results = (await resultsOf(window.webContents)) || {};

  // Host objects name their interface to Object.prototype.toString, as
  // libraries telling plain objects from them read; token lists read as
  // their value.
  const tags = await window.webContents.mainFrame.runScriptInWindow(`(() => {
    const tag = (value) => Object.prototype.toString.call(value).slice(8, -1);
    const div = document.createElement('div');
    div.className = 'a b';
    return [tag(window), tag(document), tag(div), tag(div.classList),
      tag(div.style), tag(document.querySelectorAll('p')), tag(new Event('x')),
      String(div.classList), \`\${div.classList}\`];
  })()`);
  expect('host object tags', tags, ['Window', 'HTMLDocument', 'HTMLDivElement',
    'DOMTokenList', 'CSSStyleDeclaration', 'NodeList', 'Event', 'a b', 'a b']);

  // The navigator's objects have their interfaces; `new FormData(form)`
  // fires `formdata` with the list being made (and refuses to start again
  // from inside it); a host's child knows the slot of an open root only.
  const members = await window.webContents.mainFrame.runScriptInWindow(`(() => {
    const form = document.createElement('form');
    form.innerHTML = '<input name=a value=1>';
    document.body.append(form);
    const heard = [];
    document.addEventListener('formdata', (e) => {
      heard.push([e.constructor.name, e.bubbles, e.cancelable,
        e.formData instanceof FormData]);
      e.formData.append('b', '2');
      try { new FormData(form); heard.push('again'); } catch (err) { heard.push(err.name); }
    });
    const data = new FormData(form);
    const eventErrors = [];
    for (const init of [undefined, {}, { formData: {} }]) {
      try { new FormDataEvent('formdata', init); eventErrors.push('none'); }
      catch (err) { eventErrors.push(err.name); }
    }
    const slotted = (mode) => {
      const host = document.createElement('div');
      host.attachShadow({ mode }).innerHTML =
        '<slot name=x></slot><slot></slot>';
      const named = document.createElement('b');
      named.slot = 'x';
      const text = document.createTextNode('t');
      host.append(named, text);
      return [named.assignedSlot && named.assignedSlot.name,
        text.assignedSlot && text.assignedSlot.name];
    };
    return [navigator.permissions instanceof Permissions, document.createElement('slot').name,
      navigator.storage instanceof StorageManager,
      String(navigator.mediaDevices), clientInformation === navigator,
      heard, [...data.keys()], eventErrors, slotted('open'), slotted('closed'),
      document.createElement('p').assignedSlot];
  })()`);
  expect('navigator members, formdata, slots', members, [true, '', true,
    '[object MediaDevices]', true,
    [['FormDataEvent', true, false, true], 'InvalidStateError'], ['a', 'b'],
    ['TypeError', 'TypeError', 'TypeError'], ['x', ''], [null, null], null]);

  // Font faces a script makes load their sources and join the set; bytes
  // that are no font fail.
  const faces = await window.webContents.mainFrame.runScriptInWindow(`(async () => {
    const face = new FontFace('Brand', 'url("data:font/woff2;base64,AAAA")',
      { weight: '700' });
    const before = [face.status, face.weight,
      document.fonts.add(face) === document.fonts, document.fonts.check('16px Brand')];
    const brand = await face.load().then(() => 'loaded', (e) => e.name);
    const bad = new FontFace('Broken', 'url(data:bad)');
    const failed = await bad.load().then(() => 'loaded', (e) => e.name + ' ' + bad.status);
    const bytes = new FontFace('Bytes', new Uint8Array([0]));
    const made = bytes.status;
    const errors = [];
    for (const call of [() => new FontFace('x'), () => document.fonts.check('nonsense'),
      () => document.fonts.add({})]) {
      try { call(); errors.push('none'); } catch (e) { errors.push(e.name); }
    }
    return [before, [brand, face.status, document.fonts.check('bold 16px "Brand", serif'),
      document.fonts.size], failed,
      [made, await bytes.loaded.then(() => 'loaded', (e) => e.name)], errors,
      await document.fonts.load('12px Brand').then((list) => list.length, (e) => e.name)];
  })()`);
  expect('font faces', faces, [['unloaded', '700', true, false],
    ['NetworkError', 'error', false, 1], 'NetworkError error', ['loading', 'SyntaxError'],
    ['TypeError', 'SyntaxError', 'TypeError'], 'NetworkError']);

  // Beacons reach the server as POSTs with their bodies; one past the
  // size limit is refused, bad URLs throw.
  const received = [];
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      received.push([request.method, request.url, body,
        request.headers['content-type'] || '']);
      response.end();
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const sent = await window.webContents.mainFrame.runScriptInWindow(`
    (() => {
      const attempt = (fn) => { try { return fn(); } catch (e) { return e.name; } };
      return [navigator.sendBeacon('${base}/text', 'hello'),
        navigator.sendBeacon('${base}/params', new URLSearchParams('a=1')),
        navigator.sendBeacon('${base}/big', 'x'.repeat(64 * 1024 + 1)),
        attempt(() => navigator.sendBeacon('ftp://host/x', 'a')),
        attempt(() => navigator.sendBeacon())];
    })()`);
  for (let i = 0; i < 300 && received.length < 2; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  server.close();
  window.destroy();
  expect('beacons sent', sent, [true, true, false, 'TypeError', 'TypeError']);
  received.sort((a, b) => a[1].localeCompare(b[1]));
  expect('beacons received', received, [
    ['POST', '/params', 'a=1',
      'application/x-www-form-urlencoded;charset=UTF-8'],
    ['POST', '/text', 'hello', 'text/plain;charset=UTF-8'],
  ]);

  expect('types', results.types, ['Image:function', 'Option:function',
    'Audio:function', 'CSS:object', 'reportError:function']);
  expect('image', results.image,
    [true, true, 'IMG', '40', '30', false, true]);
  expect('option', results.option, [true, 'Two', '2', true, '', false]);
  expect('audio', results.audio, [true, 'sound.ogg', 'auto', false]);
  expect('called without new', results.calledPlain, 'TypeError');
  expect('escape', results.escape,
    ['a\\ b', '\\31 x', '-\\31 x', '\\-', 'a\\#b\\.c', '\uFFFD', 'é_-9']);
  expect('supports', results.supports, [true, true, false, true, false,
    true, true, false, true, false, true, false]);
  expect('css errors', results.cssErrors, ['TypeError', 'TypeError']);
  // Cancelled by the page's listener, so nothing reaches the console.
  expect('reported', results.reported, [
    ['ErrorEvent', 'Uncaught TypeError: boom', 'boom'],
    ['ErrorEvent', 'Uncaught plain', null],
  ]);
  expect('reportError arity', results.reportErrorArity, 'TypeError');
  expect('scrollingElement', results.scrollingElement, true);
  expect('adoptNode', results.adopt, [true, true, true, null, true, null,
    'NotSupportedError', 'TypeError']);
  expect('fonts before load', results.fontsBefore,
    ['loading', true, true, 0]);
  expect('fonts ready', results.fontsReady, [true, 'loaded', 'complete']);
  expect('observer errors', results.observerErrors,
    ['TypeError', 'TypeError', 'TypeError']);
  expect('supportedEntryTypes', results.supportedEntryTypes,
    ['mark', 'measure', 'navigation', 'resource']);
  expect('observed entries', results.heardEntries, [
    ['marks', ['early', 'a'], true],
    ['both', ['mark', 'measure']],
  ]);
  expect('takeRecords', results.taken, ['m']);

  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
}

app.whenReady().then(main);
