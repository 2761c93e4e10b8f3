// The engine's own spell checking of a page's editable fields, with no
// script provider: typed text is checked against the session's American
// English dictionary, the marks stay out of the page's document, a context
// menu over a field carries the marked word at its caret with the
// dictionary's suggestions, and replacing the misspelling puts the chosen
// word in. Run with a fresh user-data directory. Prints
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
  editable: params.isEditable,
  spellcheck: params.spellcheckEnabled,
};

async function fields() {
  const ses = session.fromPartition('fields');
  ses.setSpellCheckerLanguages(['en-US']);
  const page = await open('fields');
  const { contents, run, click, type, menuAt } = page;
  const value = (id) => run(`document.getElementById('${id}').value`);
  const elements = await run(`document.querySelectorAll('*').length`);

  // Typed into an input: the word at the caret is the menu's.
  click(30, 30);
  type('teh');
  const typed = await menuAt(30, 30);
  expect('typed word', summary(typed),
    { word: 'teh', suggested: true, editable: true, spellcheck: true });
  expect('edit flags', [typed.editFlags.canSelectAll, typed.editFlags.canUndo,
    typed.menuSourceType, typed.x, typed.y], [true, false, 'mouse', 30, 30]);
  contents.replaceMisspelling('the');
  expect('replaced', await value('one'), 'the');
  expect('corrected', summary(await menuAt(30, 30,
    (params) => !params.misspelledWord)),
  { word: '', suggested: false, editable: true, spellcheck: true });

  // A text area: the caret after a correct word names none; with all
  // selected the marked word is the one the selection meets.
  click(30, 70);
  type('teh cat');
  expect('caret past the mark', summary(await menuAt(30, 70, () => true)),
    { word: '', suggested: false, editable: true, spellcheck: true });
  contents.selectAll();
  expect('selection over the mark', (await menuAt(30, 70)).misspelledWord,
    'teh');
  contents.replaceMisspelling('the');
  expect('replaced in the text area', await value('area'), 'the cat');

  // A contenteditable host's text, with the page's caret in the word.
  click(30, 130);
  await run(`(() => {
    const text = document.getElementById('edit').firstChild;
    getSelection().setBaseAndExtent(text, 7, text, 7);
  })()`);
  expect('editable host', summary(await menuAt(30, 130)),
    { word: 'teh', suggested: true, editable: true, spellcheck: true });
  contents.replaceMisspelling('the');
  expect('replaced in the host',
    await run(`document.getElementById('edit').textContent`),
    'I saw the cat');

  // Text the page's script put in a field it then focused.
  await run(`(() => {
    const field = document.getElementById('one');
    field.value = 'teh';
    field.focus();
  })()`);
  // Checked on the focus itself: the first menu already names the word.
  await sleep(200);
  expect('set by script', (await menuAt(30, 30, () => true)).misspelledWord,
    'teh');

  // Not checked: a field that asks not to be, text that is not editable.
  click(30, 170);
  type('teh');
  await sleep(100);
  expect('spellcheck off', summary(await menuAt(30, 170, () => true)),
    { word: '', suggested: false, editable: true, spellcheck: false });
  expect('not editable', summary(await menuAt(30, 205, () => true)),
    { word: '', suggested: false, editable: false, spellcheck: false });

  // The page hears each request first and may keep the menu shut.
  const log = await run('window.log');
  expect('kept shut', await menuAt(30, 245, () => true), null);
  expect('heard', (await run('window.log')).slice(log.length),
    ['contextmenu kept 2']);
  expect('input events', log.filter((line) => !line.startsWith('context')),
    ['one insertText', 'one insertText', 'one insertText',
      'one insertReplacementText', ...Array(7).fill('area insertText'),
      'area insertReplacementText', 'edit insertReplacementText']);
  // The marks are the engine's: the page's document holds nothing new.
  expect('document untouched', [
    await run(`document.querySelectorAll('*').length`),
    await run(`[...document.getElementById('one').attributes]
      .map((attribute) => attribute.name).sort()`)],
  // Typing changes the field's value, never its value attribute.
  [elements, ['id']]);
  page.window.destroy();
}

// Without the frame's spellcheck preference nothing is checked.
async function preferenceOff() {
  const page = await open('fields', { spellcheck: false });
  page.click(30, 30);
  page.type('teh');
  await sleep(100);
  expect('preference off', summary(await page.menuAt(30, 30, () => true)),
    { word: '', suggested: false, editable: true, spellcheck: false });
  page.window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [fields, preferenceOff]) {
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
