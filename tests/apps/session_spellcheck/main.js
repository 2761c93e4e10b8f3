// A session's spell-checker settings, custom words and dictionary events,
// with dictionaries downloaded from this script's own loopback server. Each
// failed check prints "FAILED <name>: <why>"; the app then exits 1.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, session } = require('vireo');

app.on('window-all-closed', () => {});

// Serves the system's American English files under any language's name.
const system = '/usr/share/hunspell';
const server = http.createServer((req, res) => {
  const match = /^\/dicts\/de_DE\.(aff|dic)$/.exec(req.url);
  if (!match) {
    res.statusCode = 404;
    return res.end('none');
  }
  fs.createReadStream(path.join(system, `en_US.${match[1]}`)).pipe(res);
});

// Resolves with the names of the dictionary events `ses` emits for
// `language` until one of `last` arrives.
function dictionaryEvents(ses, language, last) {
  const names = ['spellcheck-dictionary-initialized',
    'spellcheck-dictionary-download-begin',
    'spellcheck-dictionary-download-success',
    'spellcheck-dictionary-download-failure'];
  return new Promise((resolve) => {
    const seen = [];
    const listeners = names.map((name) => {
      const listener = (event, lang) => {
        if (lang !== language) return;
        seen.push(name.replace('spellcheck-dictionary-', ''));
        if (last.includes(seen[seen.length - 1])) {
          names.forEach((n, i) => ses.off(n, listeners[i]));
          resolve(seen);
        }
      };
      ses.on(name, listener);
      return listener;
    });
  });
}

let partitions = 0;
const fresh = (persist = true) =>
  session.fromPartition(`${persist ? 'persist:' : ''}spell${partitions++}`);

const checks = {
  'languages are mapped, stored and turn checking on and off'() {
    const ses = fresh();
    ses.setSpellCheckerLanguages(['en-US']);
    assert.deepStrictEqual(ses.getSpellCheckerLanguages(), ['en-US']);
    assert.strictEqual(ses.isSpellCheckerEnabled(), true);
    ses.setSpellCheckerLanguages([]);
    assert.deepStrictEqual(ses.getSpellCheckerLanguages(), []);
    assert.strictEqual(ses.isSpellCheckerEnabled(), false);
    assert.throws(() => ses.setSpellCheckerLanguages(['en', 'bad']), {
      message: 'The spell checker knows no language for bad, which no ' +
        'dictionary supports',
    });
    assert.deepStrictEqual(ses.getSpellCheckerLanguages(), []);
    assert.strictEqual(ses.isSpellCheckerEnabled(), false);
    // A bare language, other letter cases and underscores map to the table.
    for (const [code, stored] of [['en', 'en-US'], ['de', 'de-DE'],
      ['EN_gb', 'en-GB'], ['pt', 'pt-BR'], ['es-419', 'es-419']]) {
      ses.setSpellCheckerLanguages([code]);
      assert.deepStrictEqual(ses.getSpellCheckerLanguages(), [stored], code);
    }
    assert.throws(() => ses.setSpellCheckerLanguages('en-US'), TypeError);
    // The list handed out is a copy.
    ses.getSpellCheckerLanguages().push('x');
    assert.deepStrictEqual(ses.getSpellCheckerLanguages(), ['es-419']);
  },

  'the available languages are the table of 56'() {
    const ses = fresh(false);
    const languages = ses.availableSpellCheckerLanguages;
    assert.strictEqual(languages.length, 56);
    assert.strictEqual(new Set(languages).size, 56);
    assert.ok(languages.includes('en-US') && languages.includes('fr-FR'));
    languages.length = 0;
    assert.strictEqual(ses.availableSpellCheckerLanguages.length, 56);
  },

  'the enabled accessor follows the setter'() {
    const ses = fresh(false);
    ses.setSpellCheckerEnabled(0);
    assert.strictEqual(ses.isSpellCheckerEnabled(), false);
    assert.strictEqual(ses.spellCheckerEnabled, false);
    ses.spellCheckerEnabled = 'yes';
    assert.strictEqual(ses.isSpellCheckerEnabled(), true);
  },

  async 'custom words are listed after loading, added once and kept'() {
    const ses = fresh();
    // Asked before the file was read: settles once it is.
    assert.deepStrictEqual(await ses.listWordsInSpellCheckerDictionary(), []);
    assert.strictEqual(ses.addWordToSpellCheckerDictionary('vireoish'), true);
    assert.strictEqual(ses.addWordToSpellCheckerDictionary('vireoish'), false);
    for (const bad of ['', ' padded', 'padded ', 'x'.repeat(100)]) {
      assert.strictEqual(ses.addWordToSpellCheckerDictionary(bad), false, bad);
    }
    assert.strictEqual(ses.addWordToSpellCheckerDictionary('x'.repeat(99)),
      true);
    assert.strictEqual(ses.addWordToSpellCheckerDictionary('añadido'), true);
    assert.deepStrictEqual(await ses.listWordsInSpellCheckerDictionary(),
      ['vireoish', 'x'.repeat(99), 'añadido'].sort());
    assert.strictEqual(ses.removeWordFromSpellCheckerDictionary('x'.repeat(99)),
      true);
    assert.strictEqual(ses.removeWordFromSpellCheckerDictionary('absent'),
      false);
    // The file in the session's directory ends up with the words, one a line.
    const file = path.join(ses.getStoragePath(), 'Custom Dictionary.txt');
    for (let i = 0; i < 100; i++) {
      if (fs.existsSync(file) &&
          fs.readFileSync(file, 'utf8') === 'añadido\nvireoish\n') break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.strictEqual(fs.readFileSync(file, 'utf8'), 'añadido\nvireoish\n');
  },

  async 'an in-memory session keeps no custom words'() {
    const ses = fresh(false);
    assert.strictEqual(ses.addWordToSpellCheckerDictionary('vireoish'), false);
    assert.strictEqual(ses.removeWordFromSpellCheckerDictionary('vireoish'),
      false);
    assert.deepStrictEqual(await ses.listWordsInSpellCheckerDictionary(), []);
  },

  async 'a system dictionary is initialised once'() {
    const ses = fresh(false);
    const events = dictionaryEvents(ses, 'en-US', ['initialized']);
    ses.setSpellCheckerLanguages(['en-US']);
    ses.setSpellCheckerLanguages(['en-US']);
    assert.deepStrictEqual(await events, ['initialized']);
  },

  async 'a missing dictionary without a download URL fails at once'() {
    const ses = fresh(false);
    const events = dictionaryEvents(ses, 'it-IT', ['download-failure']);
    ses.setSpellCheckerLanguages(['it-IT']);
    assert.deepStrictEqual(await events, ['download-failure']);
  },

  async 'missing dictionaries download from the URL, or fail'() {
    assert.throws(() => fresh(false)
      .setSpellCheckerDictionaryDownloadURL('not a url'), {
      message: 'The dictionary download URL must be a valid URL, such as ' +
        '"https://example.com/"',
    });
    fresh(false).setSpellCheckerDictionaryDownloadURL(
      `http://127.0.0.1:${server.address().port}/dicts/`);
    const ses = fresh(false);
    const german = dictionaryEvents(ses, 'de-DE', ['initialized',
      'download-failure']);
    const french = dictionaryEvents(ses, 'fr-FR', ['initialized',
      'download-failure']);
    ses.setSpellCheckerLanguages(['de-DE', 'fr-FR']);
    assert.deepStrictEqual(await german,
      ['download-begin', 'download-success', 'initialized']);
    assert.deepStrictEqual(await french, ['download-begin', 'download-failure']);
    const stored = path.join(app.getPath('userData'), 'Dictionaries');
    assert.deepStrictEqual(fs.readdirSync(stored).sort(),
      ['de_DE.aff', 'de_DE.dic']);
  },
};

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  let failed = false;
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failed = true;
      console.log(`FAILED ${name}: ${error.stack}`);
    }
  }
  server.close();
  if (!failed) console.log('all checks passed');
  process.exit(failed ? 1 : 0);
});
