// Spell checking from pages: the frame object's word queries against the
// session's American English dictionary and custom words, in a live
// renderer and in one started later (the renderer judging them itself once
// the browser handed it the dictionary, with no request to the browser),
// and script providers of frames. Run
// with a fresh user-data directory. Prints "FAILED <name>: <why>" for each
// check that does not hold, then exits 1.
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const partition = 'persist:spelling';
const controls = process._linkedBinding('contents_test');

async function open() {
  const window = new WebPageWindow({ show: false, webPreferences: {
    partition, nodeIntegration: true, contextIsolation: false,
    sandbox: false } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'plain.html'), {});
  });
  return window;
}

const run = (window, code) =>
  window.webContents.mainFrame.runScriptInWindow(code);

const wordChecks = `(() => {
  const frame = require('vireo').pageFrame;
  return {
    misspelled: ['teh', 'the', 'vireoish', ''].map(
      (word) => frame.isWordMisspelled(word)),
    suggestions: frame.getWordSuggestions('teh').includes('the'),
    none: frame.getWordSuggestions('the'),
    argument: (() => {
      try { frame.isWordMisspelled({}); return 'no error'; } catch (e) {
        return e instanceof TypeError;
      }
    })(),
  };
})()`;

async function words() {
  const ses = session.fromPartition(partition);
  ses.setSpellCheckerLanguages(['en-US']);
  const live = await open();
  // The dictionary loads in the background: wait until it judges.
  for (let i = 0; i < 200; i++) {
    if (await run(live, `require('vireo').pageFrame.isWordMisspelled('teh')`)) {
      break;
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  // The renderer reads its copy of the dictionary in the background too:
  // wait until a check no longer reaches the browser.
  let requests = -1;
  for (let i = 0; i < 200 && requests !== controls.spellingRequests(); i++) {
    requests = controls.spellingRequests();
    await run(live, `require('vireo').pageFrame.isWordMisspelled('teh')`);
    if (requests !== controls.spellingRequests()) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  const word = (window, text) => run(window,
    `require('vireo').pageFrame.isWordMisspelled('${text}')`);
  // A change reaches the renderers in a message of its own, shortly: the
  // word's judgement as soon as it is `expected`, else the last one.
  const settled = async (window, text, expected) => {
    let judged;
    for (let i = 0; i < 100; i++) {
      judged = await word(window, text);
      if (judged === expected) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return judged;
  };
  expect('words', await run(live, wordChecks), { argument: true,
    misspelled: [true, false, true, false], none: [], suggestions: true });
  expect('added', ses.addWordToSpellCheckerDictionary('vireoish'), true);
  expect('custom word in the live renderer',
    await settled(live, 'vireoish', false), false);
  expect('removed', ses.removeWordFromSpellCheckerDictionary('vireoish'),
    true);
  expect('removed word in the live renderer',
    await settled(live, 'vireoish', true), true);
  ses.addWordToSpellCheckerDictionary('vireoish');
  ses.setSpellCheckerEnabled(false);
  expect('disabled', await settled(live, 'teh', false), false);
  ses.setSpellCheckerEnabled(true);
  expect('enabled again', await settled(live, 'teh', true), true);
  expect('custom word kept', await settled(live, 'vireoish', false), false);
  // Every judgement since the renderer's dictionary arrived, suggestions
  // and custom words included, was the renderer's own.
  expect('requests to the browser', controls.spellingRequests() - requests,
    0);
  const later = await open();
  expect('custom word in the later renderer',
    await settled(later, 'vireoish', false), false);
  live.destroy();
  later.destroy();
}

const providerChecks = `(async () => {
  const frame = require('vireo').pageFrame;
  const message = (call) => {
    try { call(); return 'ok'; } catch (e) { return e.message; }
  };
  const out = {};
  out.noMethod = [message(() => frame.setSpellCheckProvider('en-US', {})),
    message(() => frame.setSpellCheckProvider('en-US',
      { spellCheck: undefined }))];
  class Provider { spellCheck(words, callback) { callback([]); } }
  out.prototype = message(() =>
    frame.setSpellCheckProvider('en-US', new Provider()));
  out.again = message(() => frame.setSpellCheckProvider('en-US',
    { spellCheck() {} }));
  // The focused field's text reaches the main frame's provider after
  // typing; a field that asks not to be checked does not.
  const seen = [];
  frame.setSpellCheckProvider('en-US', { spellCheck(words, done) {
    seen.push(words);
    done(words.filter((word) => word === 'teh'));
  } });
  const field = document.getElementById('field');
  field.focus();
  frame.insertText('teh teh');
  for (let i = 0; i < 200 && seen.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const quiet = document.createElement('input');
  quiet.setAttribute('spellcheck', 'false');
  document.body.appendChild(quiet);
  quiet.focus();
  frame.insertText('quiet');
  await new Promise((resolve) => setTimeout(resolve, 50));
  out.field = seen;
  const child = frame.firstChild();
  out.child = message(() => child.setSpellCheckProvider('en-US',
    { spellCheck() {} }));
  return out;
})()`;

async function providers() {
  const window = await open();
  const none = 'The provider has no spellCheck';
  expect('providers', await run(window, providerChecks), {
    again: 'ok', child: 'ok', field: [['teh']],
    noMethod: [none, 'ok'], prototype: 'ok' });
  window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [words, providers]) {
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
