// Native images from a main script: factories, methods and bad input.
// Prints each failed check and exits 1 when any failed.
const { app, nativeImage } = require('vireo');
const fs = require('fs');
const os = require('os');
const path = require('path');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const throws = (fn, type, text) => {
  try { fn(); } catch (e) {
    return e instanceof type && (text === undefined || e.message === text);
  }
  return false;
};

check('namespace', Object.keys(nativeImage).join() ===
  'createEmpty,createFromPath,createFromBitmap,createFromBuffer,' +
  'createFromDataURL,createFromNamedImage,createThumbnailFromPath');

// 2 x 2 pixels, blue-green-red-alpha, premultiplied.
const pixels = Buffer.from([255, 0, 0, 255, 0, 255, 0, 255,
                            0, 0, 255, 255, 64, 64, 64, 128]);
const image = nativeImage.createFromBitmap(pixels, { width: 2, height: 2 });
check('bitmap-size', JSON.stringify(image.getSize()) === '{"width":2,"height":2}');
check('bitmap-pixels', image.toBitmap().equals(pixels));
check('bitmap-short', throws(() => nativeImage.createFromBitmap(
  Buffer.alloc(17), { width: 2, height: 2 }), Error, 'invalid buffer size'));
check('bitmap-width-0', nativeImage.createFromBitmap(
  Buffer.alloc(3), { width: 0, height: 2 }).isEmpty());
check('bitmap-no-height', throws(() => nativeImage.createFromBitmap(
  Buffer.alloc(0), { width: 0 }), Error, 'height is required'));
check('bitmap-not-buffer', throws(() => nativeImage.createFromBitmap(
  'x', { width: 1, height: 1 }), Error, 'buffer must be a node Buffer'));
check('bitmap-options', throws(() => nativeImage.createFromBitmap(
  pixels, 5), TypeError));
check('bitmap-overflow', throws(() => nativeImage.createFromBitmap(
  Buffer.alloc(4), { width: 0x7fffffff, height: 0x7fffffff }), Error,
  'invalid buffer size'));
const scaled = nativeImage.createFromBitmap(Buffer.alloc(64),
  { width: 4, height: 4, scaleFactor: 2 });
check('bitmap-scale', scaled.getSize(2).width === 2 &&
  scaled.getScaleFactors().join() === '2');

// Encoded forms round-trip.
const png = image.toPNG();
check('png-magic', png.subarray(0, 8).toString('hex') === '89504e470d0a1a0a');
const decoded = nativeImage.createFromBuffer(png);
check('png-round-trip', decoded.toBitmap().equals(pixels));
const jpeg = image.toJPEG(90);
check('jpeg-magic', jpeg[0] === 0xff && jpeg[1] === 0xd8);
check('jpeg-decode', nativeImage.createFromBuffer(jpeg).getSize().width === 2);
const url = image.toDataURL();
check('data-url', url.startsWith('data:image/png;base64,') &&
  nativeImage.createFromDataURL(url).toBitmap().equals(pixels));
check('data-url-jpeg', !nativeImage.createFromDataURL(
  'data:image/jpeg;base64,' + jpeg.toString('base64')).isEmpty());
check('data-url-gif', nativeImage.createFromDataURL(
  'data:image/gif;base64,' + png.toString('base64')).isEmpty());
check('data-url-not-base64', nativeImage.createFromDataURL(
  'data:image/png;base64,@@@@').isEmpty() &&
  nativeImage.createFromDataURL('not a url').isEmpty());
check('raw-buffer', nativeImage.createFromBuffer(Buffer.alloc(16),
  { width: 2, height: 2 }).getSize().height === 2 &&
  nativeImage.createFromBuffer(Buffer.alloc(16)).isEmpty());
check('corrupt-png', nativeImage.createFromBuffer(png.subarray(0, 30)).isEmpty());

// Empty images.
const empty = nativeImage.createEmpty();
check('empty', empty.isEmpty() && empty.toPNG().length === 0 &&
  empty.toJPEG(80).length === 0 && empty.toBitmap().length === 0 &&
  empty.getScaleFactors().length === 0 && empty.getAspectRatio() === 1 &&
  JSON.stringify(empty.getSize()) === '{"width":0,"height":0}' &&
  empty.resize({}).isEmpty());
check('named', nativeImage.createFromNamedImage('anything').isEmpty() &&
  throws(() => nativeImage.createFromNamedImage(), TypeError));
check('path-null', nativeImage.createFromPath(null).isEmpty());

// Resize and crop.
const big = nativeImage.createFromBitmap(Buffer.alloc(100 * 50 * 4, 255),
  { width: 100, height: 50 });
const sizeOf = (i) => `${i.getSize().width}x${i.getSize().height}`;
check('resize-width', sizeOf(big.resize({ width: 50 })) === '50x25');
check('resize-height', sizeOf(big.resize({ height: 25 })) === '50x25');
check('resize-both', sizeOf(big.resize({ width: 7, height: 9,
  quality: 'Good' })) === '7x9');
check('resize-pixels', big.resize({ width: 10 }).toBitmap()
  .every((b) => b === 255));
check('resize-bad-options', throws(() => big.resize(3), TypeError));
check('crop', sizeOf(big.crop({ x: 90, y: 40, width: 20, height: 20 })) ===
  '10x10' && big.crop({ x: 200, y: 0, width: 5, height: 5 }).isEmpty());
check('crop-bad-rect', throws(() => big.crop({ x: 0, y: 0 }), TypeError));
check('aspect', big.getAspectRatio() === 2);

// Sizes with a fraction are truncated; values that are not numbers are
// TypeErrors naming the option; outputs past the decoders' limit are empty.
check('resize-fraction', sizeOf(big.resize({ width: 80.5 })) === '80x40' &&
  sizeOf(big.resize({ width: 9.9, height: 3.2 })) === '9x3');
check('resize-not-number', throws(() => big.resize({ width: 'x' }),
  TypeError, 'width must be a number') &&
  throws(() => big.resize({ height: null }), TypeError,
    'height must be a number'));
check('resize-undefined', sizeOf(big.resize({ width: undefined,
  height: 10 })) === '20x10');
check('resize-too-large', big.resize({ width: 30000 }).isEmpty());
check('crop-fraction', sizeOf(big.crop({ x: 0, y: 0, width: 80.5,
  height: 20.9 })) === '80x20');
check('crop-not-number', throws(() => big.crop({ x: '1', y: 0, width: 5,
  height: 5 }), TypeError, 'x must be a number') &&
  throws(() => big.crop({ x: 0, y: 0, height: 5 }), TypeError,
    'width must be a number'));
check('bitmap-fraction', sizeOf(nativeImage.createFromBitmap(Buffer.alloc(32),
  { width: 2.5, height: 4 })) === '2x4');
check('bitmap-not-number', throws(() => nativeImage.createFromBitmap(
  Buffer.alloc(16), { width: '2', height: 2 }), TypeError,
  'width must be a number'));
check('buffer-fraction', sizeOf(nativeImage.createFromBuffer(Buffer.alloc(16),
  { width: 2.9, height: 2.1 })) === '2x2' &&
  throws(() => nativeImage.createFromBuffer(Buffer.alloc(16),
    { width: 2, height: {} }), TypeError, 'height must be a number'));
const fractional = nativeImage.createEmpty();
fractional.addRepresentation({ buffer: Buffer.alloc(4), width: 1.5,
  height: 1.5 });
check('add-fraction', sizeOf(fractional) === '1x1' &&
  throws(() => fractional.addRepresentation({ buffer: Buffer.alloc(4),
    width: [], height: 1 }), TypeError, 'width must be a number'));

// Representations.
const grown = nativeImage.createEmpty();
grown.addRepresentation({ buffer: Buffer.alloc(4), width: 1, height: 1 });
check('add-raw', !grown.isEmpty() && sizeOf(grown) === '1x1');
grown.addRepresentation({ buffer: Buffer.alloc(4), width: 0, height: 1,
  scaleFactor: 3 });
grown.addRepresentation({ dataURL: url, scaleFactor: 2 });
check('add-scales', grown.getScaleFactors().join() === '1,2');

// Template flag and the missing native handle.
check('template', image.isTemplateImage() === false &&
  image.isTemplate === false &&
  throws(() => image.setTemplateImage(), TypeError));
check('native-handle', throws(() => image.getNativeHandle(), Error,
  'not implemented'));
check('receiver', throws(() => image.toPNG.call({}), TypeError));

// Files with their scale variants.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'native-image-'));
fs.writeFileSync(path.join(dir, 'icon.png'), png);
fs.writeFileSync(path.join(dir, 'icon@2x.png'),
  nativeImage.createFromBitmap(Buffer.alloc(64), { width: 4, height: 4 })
    .toPNG());
fs.writeFileSync(path.join(dir, 'raw.png'), pixels);
check('file-variants', nativeImage.createFromPath(path.join(dir, 'icon.png'))
  .getScaleFactors().join() === '1,2');
check('file-own-scale', nativeImage.createFromPath(
  path.join(dir, 'icon@2x.png')).getScaleFactors().join() === '2');
check('file-raw-refused', nativeImage.createFromPath(
  path.join(dir, 'raw.png')).isEmpty());
check('file-parent', !nativeImage.createFromPath(
  path.join(dir, '..', path.basename(dir), 'icon.png')).isEmpty());
fs.rmSync(dir, { recursive: true });

// A thumbnail's promise is settled when it is returned: its reaction runs
// before any task.
const order = [];
setTimeout(() => order.push('task'), 0);
nativeImage.createThumbnailFromPath(__filename, { width: 10, height: 10 })
  .catch((e) => order.push(e.message.length));
nativeImage.createThumbnailFromPath(__filename, { width: 0, height: 5 })
  .then(() => check('thumbnail-rejects', false),
        (e) => check('thumbnail-text', e.message === 'size must not be empty'))
  .then(() => new Promise((resolve) => setTimeout(resolve, 0)))
  .then(() => {
    check('thumbnail-settled-before-tasks', order.join() === '60,task');
    if (failures.length) {
      process.stderr.write(`failed: ${failures.join(' ')}\n`);
      // `app.quit()` ends with exit code 0 whatever `process.exitCode` says.
      process.exit(1);
    }
    app.quit();
  });
