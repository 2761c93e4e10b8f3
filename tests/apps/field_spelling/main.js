// The engine's own spell checking of a page's editable fields, with no
// script provider: typed text is checked against the session's American
// English dictionary, misspelled words are drawn with a wavy line in the
// page's pixels (never in its document), a context menu over a field
// carries the marked word under the pointer with the dictionary's
// suggestions, and replacing the misspelling puts the chosen word in. Run with a fresh user-data directory. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function open(partition, webPreferences = {}) {
  const window = new WebPageWindow({ show: false, width: 300, height: 300,
    useContentSize: true, webPreferences: { partition, nodeIntegration: true,
      contextIsolation: false, sandbox: false, ...webPreferences } });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'fields.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  // The dictionary loads in the background: wait until it judges.
  for (let i = 0; i < 250; i++) {
    if (await run(`require('vireo').pageFrame.isWordMisspelled('teh')`)) {
      break;
    }
    await sleep(20);
  }
  const menus = [];
  contents.on('context-menu', (event, params) => menus.push(params));
  const send = (event) => contents.sendInputEvent(event);
  const click = (x, y, button = 'left') => {
    send({ type: 'mouseDown', x, y, button, clickCount: 1 });
    send({ type: 'mouseUp', x, y, button, clickCount: 1 });
  };
  const type = (text) => {
    for (const keyCode of text) send({ type: 'char', keyCode });
  };
  // The menu at (x, y), asked until `done` holds for it (the check runs
  // shortly after the text changed); null when none opened.
  const menuAt = async (x, y, done = (params) => params.misspelledWord) => {
    let last = null;
    for (let i = 0; i < 50; i++) {
      const before = menus.length;
      click(x, y, 'right');
      await run('0');
      for (let j = 0; j < 20 && menus.length === before; j++) await sleep(5);
      last = menus.length > before ? menus[menus.length - 1] : null;
      if (!last || done(last)) return last;
      await sleep(20);
    }
    return last;
  };
  return { window, contents, run, click, type, menuAt };
}

const summary = (params) => params && {
  word: params.misspelledWord,
  suggested: params.dictionarySuggestions.includes('the'),
  selection: params.selectionText,
  editable: params.isEditable,
  spellcheck: params.spellcheckEnabled,
};

// Red pixels of the wavy line in the strip along the bottom of `box`.
function redUnder(image, box) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  let count = 0;
  for (let y = box.y + box.height - 4; y <= box.y + box.height; y++) {
    for (let x = box.x; x < box.x + box.width; x++) {
      const i = (y * width + x) * 4;
      if (bytes[i + 2] > 180 && bytes[i + 1] < 120 && bytes[i] < 120) count++;
    }
  }
  return count;
}

// Whether a line shows under the word, asked until it is `wanted` (marks
// follow a check that runs shortly after each change).
async function marked(page, id, word, wanted) {
  const box = await page.run(`wordBox(${JSON.stringify(id)},
    ${JSON.stringify(word)})`);
  let shown = null;
  for (let i = 0; i < 50; i++) {
    shown = redUnder(await page.contents.capturePage(), box) > 0;
    if (shown === wanted) break;
    await sleep(20);
  }
  return shown;
}

async function fields() {
  const ses = session.fromPartition('persist:fields');
  ses.setSpellCheckerLanguages(['en-US']);
  const page = await open('persist:fields');
  const { contents, run, click, type, menuAt } = page;
  const value = (id) => run(`document.getElementById('${id}').value`);
  const elements = await run(`document.querySelectorAll('*').length`);
  const middle = async (id, word) => {
    const box = await run(`wordBox('${id}', '${word}')`);
    return [box.x + Math.floor(box.width / 2), box.y + Math.floor(box.height / 2)];
  };

  // Typed into an input: the word under the pointer is the menu's, and
  // becomes the selection.
  click(30, 30);
  type('teh');
  const typed = await menuAt(...await middle('one', 'teh'));
  expect('typed word', summary(typed), { word: 'teh', suggested: true,
    selection: 'teh', editable: true, spellcheck: true });
  expect('edit flags', [typed.editFlags.canSelectAll, typed.editFlags.canUndo,
    typed.menuSourceType], [true, false, 'mouse']);
  expect('typed word drawn', await marked(page, 'one', 'teh', true), true);
  contents.replaceMisspelling('the');
  expect('replaced', await value('one'), 'the');
  expect('replacement undrawn', await marked(page, 'one', 'the', false),
    false);

  // A text area: each press names the word under it, not the caret's
  // (which is at the end); only the misspelled word is drawn.
  click(30, 70);
  type('cat teh dog');
  expect('area drawn', [await marked(page, 'area', 'teh', true),
    await marked(page, 'area', 'cat', false),
    await marked(page, 'area', 'dog', false)], [true, false, false]);
  const off = await run(`(() => {
    const box = document.getElementById('area').getBoundingClientRect();
    return [box.right - 10, box.bottom - 8];
  })()`);
  for (const [name, [x, y], word, selection] of [
    ['over a correct word', await middle('area', 'cat'), '', ''],
    ['off the text', off, '', ''],
    ['over the misspelled word', await middle('area', 'teh'), 'teh', 'teh'],
  ]) {
    const params = await menuAt(x, y, () => true);
    expect(`area ${name}`, [params.misspelledWord, params.selectionText,
      params.isEditable], [word, selection, true]);
  }
  contents.replaceMisspelling('the');
  expect('replaced in the text area', await value('area'), 'cat the dog');
  expect('area undrawn', await marked(page, 'area', 'the', false), false);

  // A contenteditable host: its own text's words.
  click(30, 130);
  expect('host drawn', [await marked(page, 'edit', 'teh', true),
    await marked(page, 'edit', 'saw', false)], [true, false]);
  expect('host over a correct word',
    (await menuAt(...await middle('edit', 'saw'), () => true)).misspelledWord,
    '');
  expect('host over the word', summary(await menuAt(
    ...await middle('edit', 'teh'))), { word: 'teh', suggested: true,
    selection: 'teh', editable: true, spellcheck: true });
  contents.replaceMisspelling('the');
  expect('replaced in the host',
    await run(`document.getElementById('edit').textContent`),
    'I saw the cat');

  // Text the page's script put in a field it then focused; the marks
  // follow the dictionary, the checker and the field's attribute.
  await run(`(() => {
    const field = document.getElementById('one');
    field.value = 'teh';
    field.focus();
  })()`);
  expect('set by script', (await menuAt(...await middle('one', 'teh')))
    .misspelledWord, 'teh');
  // Away from the focus a field keeps its line, and loses it once the
  // word is correct; back in the focus it is checked again.
  click(30, 70);
  expect('blurred field drawn', await marked(page, 'one', 'teh', true), true);
  // The press that focuses it opens a menu that names the word at once.
  expect('first menu of a blurred field', (await menuAt(
    ...await middle('one', 'teh'), () => true)).misspelledWord, 'teh');
  click(30, 70);
  const changes = [
    ['custom word added to a blurred field',
      () => ses.addWordToSpellCheckerDictionary('teh'), false],
    ['focused again', () => click(30, 30), false],
    ['custom word removed',
      () => ses.removeWordFromSpellCheckerDictionary('teh'), true],
    ['checker off', () => ses.setSpellCheckerEnabled(false), false],
    ['checker on', () => ses.setSpellCheckerEnabled(true), true],
    ['attribute off', () => run(`document.getElementById('one')
      .setAttribute('spellcheck', 'false')`), false],
  ];
  for (const [name, change, shown] of changes) {
    await change();
    expect(name, await marked(page, 'one', 'teh', shown), shown);
  }

  // Not checked: a field that asks not to be, text that is not editable.
  click(30, 170);
  type('teh');
  await sleep(100);
  expect('spellcheck off', summary(await menuAt(30, 170, () => true)),
    { word: '', suggested: false, selection: '', editable: true,
      spellcheck: false });
  expect('spellcheck off undrawn', await marked(page, 'off', 'teh', false),
    false);
  // The selection reported is the page's: the host's replaced word.
  expect('not editable', summary(await menuAt(...await middle('plain', 'teh'),
    () => true)), { word: '', suggested: false, selection: 'the',
    editable: false, spellcheck: false });
  expect('not editable undrawn', await marked(page, 'plain', 'teh', false),
    false);

  // The page hears each request first and may keep the menu shut.
  const log = await run('window.log');
  expect('kept shut', await menuAt(30, 245, () => true), null);
  expect('heard', (await run('window.log')).slice(log.length),
    ['contextmenu kept 2']);
  expect('input events', log.filter((line) => !line.startsWith('context')),
    ['one insertText', 'one insertText', 'one insertText',
      'one insertReplacementText', ...Array(11).fill('area insertText'),
      'area insertReplacementText', 'edit insertReplacementText']);
  // The marks are the engine's: the page's document holds nothing new.
  expect('document untouched', [
    await run(`document.querySelectorAll('*').length`),
    await run(`[...document.getElementById('one').attributes]
      .map((attribute) => attribute.name).sort()`)],
  // Typing changes the field's value, never its value attribute.
  [elements, ['id', 'spellcheck']]);
  page.window.destroy();
}

// Without the frame's spellcheck preference nothing is checked.
async function preferenceOff() {
  const page = await open('persist:fields', { spellcheck: false });
  page.click(30, 30);
  page.type('teh');
  await sleep(100);
  expect('preference off', summary(await page.menuAt(30, 30, () => true)),
    { word: '', suggested: false, selection: '', editable: true,
      spellcheck: false });
  expect('preference off undrawn', await marked(page, 'one', 'teh', false),
    false);
  page.window.destroy();
}

// In a box that scrolls, the line moves with the text and stays inside
// the box.
async function scrolledBox() {
  const page = await open('persist:fields');
  const box = await page.run(`(() => {
    const box = document.getElementById('scroller').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  })()`);
  // The rows of the box's column holding red.
  const rows = async () => {
    const image = await page.contents.capturePage();
    const { width, height } = image.getSize();
    const bytes = image.toBitmap();
    const found = [];
    for (let y = 0; y < height; y++) {
      for (let x = box.x; x < box.x + box.width; x++) {
        const i = (y * width + x) * 4;
        if (bytes[i + 2] > 180 && bytes[i + 1] < 120 && bytes[i] < 120) {
          found.push(y);
          break;
        }
      }
    }
    return found;
  };
  const settle = async (done) => {
    let found = [];
    for (let i = 0; i < 50 && !done(found = await rows()); i++) await sleep(20);
    return found;
  };
  page.click(box.x + 5, box.y + 5);
  const before = await settle((found) => found.length > 0);
  await page.run(`document.getElementById('scroller').scrollTop = 10`);
  const after = await settle((found) => found[0] !== before[0]);
  expect('scrolled line', after, before.map((y) => y - 10));
  expect('inside the box', [before.length > 0, after.every((y) =>
    y >= box.y && y < box.y + box.height)], [true, true]);
  page.window.destroy();
}

// An offscreen page's frames show the line once the typed word is marked.
async function offscreen() {
  const page = await open('persist:fields', { offscreen: true });
  const box = await page.run(`(() => {
    document.getElementById('one').value = 'teh';
    return wordBox('one', 'teh');
  })()`);
  const shown = new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 5000);
    page.contents.on('paint', (event, dirty, image) => {
      if (!image.isEmpty() && redUnder(image, box) > 0) {
        clearTimeout(timer);
        resolve(true);
      }
    });
  });
  page.click(30, 30);
  expect('offscreen frame drawn', await shown, true);
  page.window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [fields, preferenceOff, scrolledBox, offscreen]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
