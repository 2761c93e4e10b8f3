// Focus across a page's iframes and shadow trees, from the main script:
// Tab into and out of an iframe in document order, the contents' focused
// frame following clicks, Tab and scripts, keys reaching the focused
// frame, and the active element seen from documents and shadow roots;
// the windows' focus and blur events and document.hasFocus() as the focus
// moves between windows, frames and renderers, and Tab through an iframe
// of another renderer.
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

async function open(name, show = false) {
  const window = new WebPageWindow({ show, width: 800, height: 600 });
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


// Waits for `script` (run in the page) to give something truthy.
async function until(run, script) {
  for (let i = 0; i < 200; i++) {
    const value = await run(script).catch(() => null);
    if (value) return value;
    await tick(10);
  }
  return null;
}

// Which frame the contents says has the focus in windows.html: "top",
// "same", "other" or null.
function focusedIn(contents) {
  const frame = contents.focusedFrame;
  if (!frame) return null;
  const [same, other] = contents.mainFrame.frames;
  const names = { [contents.mainFrame.frameTreeNodeId]: 'top',
    [same.frameTreeNodeId]: 'same', [other.frameTreeNodeId]: 'other' };
  return names[frame.frameTreeNodeId] || 'unknown';
}

// Until windows.html's frames are loaded and their windows watched.
const kLoaded = `window.otherReady &&
  frames[0].document.getElementById('s') && (watchSame(), true)`;

async function windowFocusEvents() {
  const { window, contents, run } = await open('windows.html', true);
  await until(run, kLoaded);
  const other = contents.mainFrame.frames[1];
  window.focus();
  await run('document.getElementById("a").focus(); 0');
  await tick(100);
  await run('drain()');
  // Each window's events settle within a few round trips.
  // What the windows heard and say, once it is what the row expects or a
  // while has passed; an event that comes late shows in the next row.
  const observe = async () => {
    await run('frames[1].postMessage("has", "*"); window.otherHas = null; 0');
    const otherHas = await until(run, 'otherHas === null ? null : String(otherHas)');
    const { top, same, other } = JSON.parse(await run('JSON.stringify(logs)'));
    return {
      events: { top, same, other },
      hasFocus: [await run('document.hasFocus()'),
        await run('frames[0].document.hasFocus()'), otherHas === 'true'],
      frame: focusedIn(contents),
      active: window.isFocused(),
    };
  };
  const settle = async (expected) => {
    let seen = await observe();
    for (let i = 0; i < 40 && JSON.stringify(seen) !== JSON.stringify(expected); i++) {
      await tick(50);
      seen = await observe();
    }
    await run('drain()');
    return seen;
  };
  const none = { top: [], same: [], other: [] };
  // [what happens, how, the events each window heard, hasFocus() of the
  // top, same-renderer and other-renderer documents, the focused frame]
  const rows = [
    ['the window loses the focus', () => window.blur(),
      { ...none, top: ['a blur', 'window blur'] }, [false, false, false], 'top', false],
    // Without the user's action a page's focus() raises no window; after
    // a key press in it, it does.
    ['an inactive window\'s page calls focus()', () => run('window.focus(); 0'),
      none, [false, false, false], 'top', false],
    ['it does so after a key press', async () => {
      contents.sendInputEvent({ type: 'keyDown', keyCode: 'Shift' });
      await tick(50);
      await run('window.focus(); 0');
    }, { ...none, top: ['window focus', 'a focus'] }, [true, false, false], 'top', true],
    ['a page cannot blur its window', () => run('window.blur(); 0'),
      none, [true, false, false], 'top', true],
    ['contentWindow.focus() of a same-renderer frame',
      () => run('frames[0].focus(); 0'),
      { ...none, top: ['a blur', 'window blur'], same: ['window focus'] },
      [true, true, false], 'same', true],
    ['contentWindow.focus() of another renderer\'s frame',
      () => run('document.getElementById("other").contentWindow.focus(); 0'),
      { ...none, same: ['window blur'], other: ['window focus'] },
      [true, false, true], 'other', true],
    ['the frame\'s own window.focus() while it has the focus',
      () => other.runScriptInWindow('window.focus(); 0'),
      none, [true, false, true], 'other', true],
    ['the top window.focus() takes it back', () => run('window.focus(); 0'),
      { ...none, top: ['window focus'], other: ['window blur'] },
      [true, false, false], 'top', true],
    ['an element of the other frame focused by its script',
      () => other.runScriptInWindow('document.getElementById("o2").focus(); 0'),
      { ...none, top: ['window blur'], other: ['o2 focus', 'window focus'] },
      [true, false, true], 'other', true],
    ['a click on the top document\'s field', () => {
      for (const type of ['mouseDown', 'mouseUp']) {
        contents.sendInputEvent({ type, x: 10, y: 10, button: 'left', clickCount: 1 });
      }
    }, { ...none, top: ['a focus', 'window focus'], other: ['o2 blur', 'window blur'] },
      [true, false, false], 'top', true],
    ['a click on the other renderer\'s field', async () => {
      const box = JSON.parse(await run(
        'JSON.stringify(document.getElementById("other").getBoundingClientRect())'));
      const field = JSON.parse(await other.runScriptInWindow(
        'JSON.stringify(document.getElementById("o2").getBoundingClientRect())'));
      for (const type of ['mouseDown', 'mouseUp']) {
        contents.sendInputEvent({ type, x: Math.round(box.left + field.left + 5),
          y: Math.round(box.top + field.top + 5), button: 'left', clickCount: 1 });
      }
    // Its document keeps the element it had focused, which hears focus
    // again with the window.
    }, { ...none, top: ['a blur', 'window blur'], other: ['window focus', 'o2 focus'] },
      [true, false, true], 'other', true],
  ];
  for (const [name, act, events, hasFocus, frame, active] of rows) {
    await act();
    const expected = { events, hasFocus, frame, active };
    expect(name, await settle(expected), expected);
  }
  window.destroy();
}

// Tab and Shift+Tab pass through an iframe of another renderer as through
// one of the page's own; typed keys reach its field.
async function tabThroughOtherRenderer() {
  const { window, contents, run } = await open('windows.html', true);
  await until(run, kLoaded);
  const other = contents.mainFrame.frames[1];
  window.focus();
  await run('document.getElementById("a").focus(); 0');
  const where = async () => {
    const top = await run(`(() => {
      const at = document.activeElement;
      if (at.localName !== 'iframe') return at.id;
      if (at.id === 'same') return 'same>' + at.contentDocument.activeElement.id;
      return 'other';
    })()`);
    if (top !== 'other') return top;
    return 'other>' + await other.runScriptInWindow('document.activeElement.id');
  };
  const seen = [];
  for (const modifiers of [[], [], [], [], ['shift'], ['shift'], ['shift'], ['shift']]) {
    const before = await where();
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Tab', modifiers });
    // The focus crosses renderers in steps: an iframe whose document has
    // no focused element yet is on the way.
    let now = before;
    for (let i = 0; i < 200 && (now === before || now.endsWith('>')); i++) {
      await tick(10);
      now = await where();
    }
    const frame = now.startsWith('same>') ? 'same'
      : now.startsWith('other>') ? 'other' : 'top';
    for (let i = 0; i < 100 && focusedIn(contents) !== frame; i++) await tick(10);
    seen.push(`${now} ${focusedIn(contents)}`);
  }
  expect('Tab order through the other renderer\'s iframe', seen, [
    'same>s same', 'other>o1 other', 'other>o2 other', 'b top',
    'other>o2 other', 'other>o1 other', 'same>s same', 'a top']);
  // Into the other frame's first field, then a key.
  for (const modifiers of [[], []]) {
    contents.sendInputEvent({ type: 'keyDown', keyCode: 'Tab', modifiers });
    await tick(100);
  }
  contents.sendInputEvent({ type: 'char', keyCode: 'q' });
  await tick(100);
  expect('typed into the other renderer\'s field',
    await other.runScriptInWindow('document.getElementById("o1").value'), 'q');
  // Past the page's last element from inside that frame: round to its
  // first.
  await run('document.getElementById("b").tabIndex = -1; 0');
  await other.runScriptInWindow('document.getElementById("o2").focus(); 0');
  for (let i = 0; i < 100 && focusedIn(contents) !== 'other'; i++) await tick(10);
  contents.sendInputEvent({ type: 'keyDown', keyCode: 'Tab', modifiers: [] });
  let last = await where();
  for (let i = 0; i < 200 && last !== 'a'; i++) {
    await tick(10);
    last = await where();
  }
  expect('Tab past the end from the other renderer\'s frame', last, 'a');
  window.destroy();
}

// Mouse events at points inside an iframe of another renderer reach its
// document at its own coordinates, and not the parent's; a drag that
// starts there stays there; the view's edge clips a frame's box.
async function pointerIntoOtherRenderer() {
  const { window, contents, run } = await open('pointer.html', true);
  const [other, edge] = contents.mainFrame.frames;
  const heard = async () => {
    const [top, child, side] = await Promise.all([run('heard.splice(0)'),
      other.runScriptInWindow('heard.splice(0)'),
      edge.runScriptInWindow('heard.splice(0)')]);
    return { top, child, side };
  };
  const send = (type, x, y, more = {}) =>
    contents.sendInputEvent({ type, x, y, button: 'left', clickCount: 1, ...more });
  // Until both frames listen and the browser knows where they show.
  await until((code) => other.runScriptInWindow(code), 'window.heard && 1');
  await until((code) => edge.runScriptInWindow(code), 'window.heard && 1');
  await until(async () => {
    send('mouseMove', 125, 85);
    await tick(20);
    return (await other.runScriptInWindow('heard.length')) > 0;
  }, '');
  window.focus();
  await heard();
  const width = await run('innerWidth');
  // The iframe's content area begins at (105, 55), inside its border.
  const rows = [
    ['a move inside', () => send('mouseMove', 135, 95),
      { top: [], child: ['mousemove 30 40'], side: [] }],
    ['a click inside', () => {
      send('mouseDown', 125, 105);
      send('mouseUp', 125, 105);
    }, { top: [], child: ['mousedown 20 50', 'mouseup 20 50', 'click 20 50'], side: [] }],
    ['a wheel turn inside', () => contents.sendInputEvent({ type: 'mouseWheel',
      x: 205, y: 155, deltaX: 0, deltaY: -10 }),
    { top: [], child: ['wheel 100 100'], side: [] }],
    // Pressed inside, moved and released outside: the frame keeps it.
    ['a drag out of the frame', () => {
      send('mouseDown', 125, 105);
      send('mouseMove', 50, 20);
      send('mouseUp', 50, 20);
    }, { top: [], child: ['mousedown 20 50', 'mousemove -55 -35', 'mouseup -55 -35',
      'click -55 -35'], side: [] }],
    ['then a move outside', () => send('mouseMove', 50, 20),
      { top: ['mousemove 50 20'], child: ['mouseleave'], side: [] }],
    ['back in', () => send('mouseMove', 115, 65),
      { top: [], child: ['mouseenter', 'mousemove 10 10'], side: [] }],
    // Pressed outside: the parent keeps it over the frame.
    ['a drag into the frame', () => {
      send('mouseDown', 50, 20);
      send('mouseMove', 125, 105);
      send('mouseUp', 125, 105);
    }, { top: ['mousedown 50 20', 'mousemove 125 105', 'mouseup 125 105',
      'click 125 105'],
      child: ['mouseleave'], side: [] }],
    // The page scrolled by its script: the frame moved up with it.
    ['a move after a scroll', async () => {
      await run('scrollTo(0, 30); 0');
      await run('0');
      send('mouseMove', 135, 65);
      await run('scrollTo(0, 0); 0');
      await run('0');
    }, { top: [], child: ['mouseenter', 'mousemove 30 40'], side: [] }],
    // The view ends at its inner width: past it the iframe's box is no
    // frame's.
    ['a press inside the view\'s part of a frame', () => send('mouseDown', 775, 310),
      { top: [], child: ['mouseleave'], side: ['mousedown 75 10'] }],
    ['one past the view\'s edge', () => {
      send('mouseUp', 775, 310);
      send('mouseDown', width + 5, 310);
      send('mouseUp', width + 5, 310);
    }, { top: [`mousedown ${width + 5} 310`, `mouseup ${width + 5} 310`,
      `click ${width + 5} 310`], child: [], side: [] }],
  ];
  for (const [name, act, expected] of rows) {
    await act();
    let seen = await heard();
    for (let i = 0; i < 40 && JSON.stringify(seen) !== JSON.stringify(expected); i++) {
      await tick(25);
      const more = await heard();
      for (const key of Object.keys(seen)) seen[key].push(...more[key]);
    }
    expect(name, seen, expected);
  }
  // The pointer over the frame hovers its iframe (and the iframe's
  // ancestors) in the parent; out of it, and out of the view, it does not.
  const hovered = 'JSON.stringify([document.getElementById("other")' +
    '.matches(":hover"), document.body.matches(":hover")])';
  for (const [name, act, expected] of [
    ['over the frame', () => send('mouseMove', 135, 95), [true, true]],
    ['beside it', () => send('mouseMove', 50, 20), [false, true]],
    ['over it again', () => send('mouseMove', 135, 95), [true, true]],
    ['out of the view', () => send('mouseLeave', 0, 0), [false, false]],
  ]) {
    await act();
    let seen;
    for (let i = 0; i < 40; i++) {
      seen = JSON.parse(await run(hovered));
      if (JSON.stringify(seen) === JSON.stringify(expected)) break;
      await tick(25);
    }
    expect(`hover ${name}`, seen, expected);
  }
  // A press inside gives the frame the focus; its context menu opens at
  // the view's point.
  const menu = new Promise((resolve) => contents.once('context-menu',
    (event, params) => resolve([params.x, params.y])));
  send('mouseDown', 145, 125, { button: 'right' });
  send('mouseUp', 145, 125, { button: 'right' });
  expect('the context menu at the view\'s point', await menu, [145, 125]);
  for (let i = 0; i < 100 && (!contents.focusedFrame ||
    contents.focusedFrame.routingId !== other.routingId); i++) await tick(10);
  expect('the pressed frame has the focus',
    contents.focusedFrame && contents.focusedFrame.routingId, other.routingId);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [tabAcrossFrames, shadowActiveElement, windowFocusEvents,
    tabThroughOtherRenderer, pointerIntoOtherRenderer]) {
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
