// The clipboard from a main script. Prints each failed check and exits 1
// when any failed.
const { app, clipboard, nativeImage } = require('vireo');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const throws = (fn, type, text) => {
  try { fn(); } catch (e) {
    return e instanceof type && (text === undefined || e.message === text);
  }
  return false;
};

check('before-ready', throws(() => clipboard.readImage(), Error,
  "The clipboard image cannot be read until the application's 'ready' " +
  'event.'));

app.whenReady().then(() => {
  clipboard.writeText('plain');
  check('text', clipboard.readText() === 'plain');
  clipboard.writeText('sel', 'selection');
  check('selection', clipboard.readText('selection') === 'sel' &&
    clipboard.readText('Selection') === 'plain' &&
    clipboard.readText(5) === 'plain');
  clipboard.writeRTF('{\\rtf1}');
  check('rtf', clipboard.readRTF() === '{\\rtf1}' && clipboard.readText() === '');
  clipboard.writeHTML('<b>hi</b>');
  check('html', clipboard.readHTML() === '<b>hi</b>');
  clipboard.writeBookmark('Title', 'https://x.test/');
  check('bookmark', JSON.stringify(clipboard.readBookmark()) ===
    '{"title":"Title","url":"https://x.test/"}');

  const image = nativeImage.createFromBitmap(Buffer.alloc(16, 255),
    { width: 2, height: 2 });
  clipboard.write({ text: 'all', rtf: 'r', html: '<i>h</i>', image });
  check('write-all', clipboard.availableFormats().join() ===
    'CF_UNICODETEXT,Rich Text Format,HTML Format,CF_DIB');
  check('read-image', clipboard.readImage().toBitmap().equals(image.toBitmap()));
  clipboard.write({ text: 'https://b.test/', bookmark: 'B' });
  check('write-bookmark', clipboard.readBookmark().url === 'https://b.test/' &&
    clipboard.readText() === 'https://b.test/');
  clipboard.write({ bookmark: 'only' });
  check('bookmark-alone-writes-nothing', clipboard.readText() === 'https://b.test/');

  clipboard.writeBuffer('vireo/custom', new Uint8Array([104, 105]));
  check('raw', clipboard.readBuffer('vireo/custom').toString() === 'hi' &&
    clipboard.read('vireo/custom') === 'hi' && clipboard.has('vireo/custom'));
  clipboard.writeBuffer('Web Custom Format Map',
    Buffer.from(JSON.stringify({ 'app/x': 'vireo/custom' })));
  check('custom-map', clipboard.read('app/x') === '' );
  check('raw-not-buffer', throws(() => clipboard.writeBuffer('f', 'text'),
    Error, 'data must be a buffer object') && throws(() =>
    clipboard.writeBuffer('f', [1]), Error, 'data must be a buffer object'));
  check('non-ascii-format', !clipboard.has('форма') &&
    clipboard.read('форма') === '');

  clipboard.clear();
  check('clear', clipboard.availableFormats().length === 0 &&
    clipboard.readImage().isEmpty() && clipboard.readHTML() === '');
  check('find-text', clipboard.readFindText() === '' &&
    throws(() => clipboard.writeFindText(5), TypeError));
  check('bad-text', throws(() => clipboard.writeText(5), TypeError));
  check('write-image-bad', throws(() => clipboard.writeImage(5), TypeError));

  if (failures.length) {
    process.stderr.write(`failed: ${failures.join(' ')}\n`);
    // `app.quit()` ends with exit code 0 whatever `process.exitCode` says.
    process.exit(1);
  }
  app.quit();
});
