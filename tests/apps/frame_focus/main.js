// Focus across a page's iframes and shadow trees, from the main script:
// Tab into and out of an iframe in document order, the contents' focused
// frame following clicks, Tab and scripts, keys reaching the focused
// frame, and the active element seen from documents and shadow roots.
// Prints each failed check and exits 1 when any failed.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const tick = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function open(name) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
  return { window, contents, run: (code) => contents.mainFrame.runScriptInWindow(code) };
}

// "a", or "f>x" for the element x the iframe f's document has focused.
const kWhere = `(() => {
  const at = document.activeElement;
  if (!at || at === document.body) return '';
  if (at.localName !== 'iframe') return at.id;
  const inner = at.contentDocument.activeElement;
  return at.id + '>' + (inner && inner !== at.contentDocument.body ? inner.id : '');
})()`;

// Which frame the contents says has the focus: "main", "child" or null.
async function focusedFrame(contents, want) {
  const name = () => {
    const frame = contents.focusedFrame;
    if (!frame) return null;
    if (frame.routingId === contents.mainFrame.routingId) return 'main';
    return frame.routingId === contents.mainFrame.frames[0].routingId ? 'child' : 'other';
  };
  for (let i = 0; i < 100 && name() !== want; i++) await tick(10);
  return name();
}

async function tabAcrossFrames() {
  const { window, contents, run } = await open('outer.html');
  expect('no focused frame at first', contents.focusedFrame, null);
  await run('document.getElementById("a").focus(); 0');
  expect('a focus in the main document', await focusedFrame(contents, 'main'), 'main');
  const seen = [];
  const frames = [];
  const tab = async (modifiers) => {
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Tab', modifiers });
    let now = await run(kWhere);
    for (let i = 0; i < 100 && !now; i++) {
      await tick(10);
      now = await run(kWhere);
    }
    seen.push(now);
    frames.push(await focusedFrame(contents, now.includes('>') ? 'child' : 'main'));
  };
  for (const modifiers of [[], [], [], ['shift'], ['shift'], ['shift']]) {
    await tab(modifiers);
  }
  // The frame without focusable elements is passed by; y's tabindex -1
  // leaves it out.
  expect('Tab order across the iframe', seen, ['f>x', 'f>z', 'b', 'f>z', 'f>x', 'a']);
  expect('the focused frame follows', frames,
    ['child', 'child', 'main', 'child', 'child', 'main']);

  // Keys go to the frame that has the focus.
  await tab([]);
  contents.sendInputEvent({ type: 'char', keyCode: 'q' });
  await tick(50);
  expect('typed into the iframe\'s field',
    await run('frames[0].document.getElementById("x").value'), 'q');
  expect('not into the main document\'s',
    await run('document.getElementById("a").value'), '');

  // A click on the iframe focuses its frame; one on the main document's
  // field the main frame.
  await run('document.getElementById("b").focus(); 0');
  expect('back in the main frame', await focusedFrame(contents, 'main'), 'main');
  const click = (x, y) => {
    for (const type of ['mouseDown', 'mouseUp']) {
      contents.sendInputEvent({ type, x, y, button: 'left', clickCount: 1 });
    }
  };
  const box = JSON.parse(await run(
    'JSON.stringify(document.getElementById("f").getBoundingClientRect())'));
  click(Math.round(box.left + 20), Math.round(box.top + 20));
  expect('a click in the iframe', await focusedFrame(contents, 'child'), 'child');
  expect('the iframe is the main document\'s active element',
    await run('document.activeElement.id'), 'f');
  click(10, 10);
  expect('a click on the main field', await focusedFrame(contents, 'main'), 'main');
  expect('the field has it', await run(kWhere), 'a');

  // A script's focus() in the iframe moves the frame's focus there.
  await run('frames[0].document.getElementById("z").focus(); 0');
  expect('focus() in the iframe', await focusedFrame(contents, 'child'), 'child');
  expect('its element through the iframe', await run(kWhere), 'f>z');
  window.destroy();
}

async function shadowActiveElement() {
  const { window, run } = await open('shadow.html');
  const read = () => run(`JSON.stringify([
    document.activeElement.id,
    outer.activeElement && outer.activeElement.id,
    innerRoot.activeElement && innerRoot.activeElement.id])`);
  const cases = [
    ['the document\'s own element', 'document.getElementById("plain")', ['plain', null, null]],
    ['in the open tree', 'outer.querySelector("#o1")', ['outer', 'o1', null]],
    ['in the nested closed tree', 'innerRoot.querySelector("#i1")', ['outer', 'inner', 'i1']],
  ];
  for (const [name, element, expected] of cases) {
    await run(`(${element}).focus(); 0`);
    expect(name, JSON.parse(await read()), expected);
  }
  await run('document.activeElement.blur(); innerRoot.querySelector("#i1").blur(); 0');
  expect('nothing focused', JSON.parse(await read()), ['', null, null]);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [tabAcrossFrames, shadowActiveElement]) {
    try {
      await check();
    } catch (error) {
      failures.push(`${check.name} threw ${error.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
