// Animated images in pages through real renderers: a two-frame GIF (and
// an animated PNG), red then green, captured while it plays under each image animation policy,
// with and without the file's looping, while hidden, offscreen and after a
// change of policy on a running page. Prints "FAILED <name>: <why>" for each check
// that does not hold, then exits 1.
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const kRed = [255, 0, 0];
const kGreen = [0, 128, 0];
const kColourNames = { '0xFFFF0000': 'red', '0xFF008000': 'green' };

// A GIF of `width` x `height` showing each colour of `colours` in turn for
// `delay` hundredths of a second; `loops` more plays after the first (0:
// without end), or none without the looping extension when null.
function gif(width, height, colours, delay, loops) {
  const bytes = [...Buffer.from('GIF89a')];
  const word = (value) => bytes.push(value & 255, value >> 8);
  word(width);
  word(height);
  // A global table of four colours.
  bytes.push(0xF1, 0, 0);
  for (let i = 0; i < 4; i++) bytes.push(...(colours[i] || [0, 0, 0]));
  if (loops !== null) {
    bytes.push(0x21, 0xFF, 11, ...Buffer.from('NETSCAPE2.0'), 3, 1);
    word(loops);
    bytes.push(0);
  }
  colours.forEach((colour, index) => {
    bytes.push(0x21, 0xF9, 4, 0x04);
    word(delay);
    bytes.push(0, 0, 0x2C);
    for (const value of [0, 0, width, height]) word(value);
    bytes.push(0);
    // Codes of three bits: a clear code before every two pixels keeps the
    // decoder's table from growing past them.
    const codes = [];
    for (let i = 0; i < width * height; i += 2) {
      codes.push(4, index);
      if (i + 1 < width * height) codes.push(index);
    }
    codes.push(5);
    const data = [];
    let bits = 0;
    let count = 0;
    for (const code of codes) {
      bits |= code << count;
      count += 3;
      while (count >= 8) {
        data.push(bits & 255);
        bits >>= 8;
        count -= 8;
      }
    }
    if (count > 0) data.push(bits & 255);
    bytes.push(2);
    for (let at = 0; at < data.length; at += 255) {
      const block = data.slice(at, at + 255);
      bytes.push(block.length, ...block);
    }
    bytes.push(0);
  });
  bytes.push(0x3B);
  return Buffer.from(bytes);
}

// An animated PNG of `width` x `height` showing each colour of `colours`
// in turn for `delay` hundredths of a second, played `plays` times (0:
// without end).
function apng(width, height, colours, delay, plays) {
  const crcTable = [];
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    crcTable.push(c >>> 0);
  }
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const u32 = (value) => [value >>> 24, (value >>> 16) & 255,
    (value >>> 8) & 255, value & 255];
  const chunks = [Buffer.from([0x89, 0x50, 0x4E, 0x47, 13, 10, 26, 10])];
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), Buffer.from(data)]);
    chunks.push(Buffer.from(u32(data.length)), body,
      Buffer.from(u32(crc(body))));
  };
  chunk('IHDR', [...u32(width), ...u32(height), 8, 2, 0, 0, 0]);
  chunk('acTL', [...u32(colours.length), ...u32(plays)]);
  let sequence = 0;
  colours.forEach((colour, index) => {
    chunk('fcTL', [...u32(sequence++), ...u32(width), ...u32(height),
      ...u32(0), ...u32(0), 0, delay, 0, 100, 0, 0]);
    const rows = [];
    for (let y = 0; y < height; y++) {
      rows.push(0);
      for (let x = 0; x < width; x++) rows.push(...colour);
    }
    const data = [...require('zlib').deflateSync(Buffer.from(rows))];
    if (index === 0) chunk('IDAT', data);
    else chunk('fdAT', [...u32(sequence++), ...data]);
  });
  chunk('IEND', []);
  return Buffer.concat(chunks);
}

function pageOf(image, type = 'gif') {
  return 'data:text/html,' + encodeURIComponent(
    '<style>body { margin: 0; } img { position: absolute; left: 10px; ' +
    `top: 10px; width: 20px; height: 20px; }</style><img src="data:image/${type};` +
    'base64,' + image.toString('base64') + '">');
}

function load(contents, url) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(url, {});
  });
}

// The name of the colour at (x, y) of a native image.
function nameAt(image, x, y) {
  const bytes = image.toBitmap();
  const i = (y * image.getSize().width + x) * 4;
  const argb = '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
  return kColourNames[argb] || argb;
}

// The name of the image's colour in a capture now.
async function colour(contents) {
  return nameAt(await contents.capturePage({ x: 20, y: 20, width: 1,
    height: 1 }), 0, 0);
}

// Captures until the image shows `wanted`; false if it never does.
async function until(contents, wanted) {
  for (let i = 0; i < 400; i++) {
    if (await colour(contents) === wanted) return true;
    await pause(10);
  }
  return false;
}

// The colours captures show over several of the image's frame times.
async function colours(contents) {
  const seen = new Set();
  for (let i = 0; i < 12; i++) {
    seen.add(await colour(contents));
    await pause(50);
  }
  return [...seen].sort();
}

async function openPage(policy, loops) {
  const window = new WebPageWindow({ show: false, width: 200, height: 200,
    useContentSize: true });
  window.showInactive();
  if (policy) window.webContents.setImageAnimationPolicy(policy);
  await load(window.webContents, pageOf(gif(20, 20, [kRed, kGreen], 10,
    loops)));
  return window;
}

const checks = {
  // Each policy on an image that loops without end, and the file's own
  // single play: looping shows red again after green, a single play ends on
  // green, no animation stays red.
  async policies() {
    const rows = [
      ['animate, looping', 'animate', 0, 'loops'],
      ['default, looping', null, 0, 'loops'],
      ['animateOnce, looping', 'animateOnce', 0, 'ends'],
      ['animate, one play', 'animate', null, 'ends'],
      ['noAnimation, looping', 'noAnimation', 0, 'first'],
    ];
    for (const [name, policy, loops, wanted] of rows) {
      const window = await openPage(policy, loops);
      const contents = window.webContents;
      if (wanted === 'loops') {
        expect(`${name}: green`, await until(contents, 'green'), true);
        expect(`${name}: red again`, await until(contents, 'red'), true);
      } else if (wanted === 'ends') {
        expect(`${name}: green`, await until(contents, 'green'), true);
        expect(`${name}: stays green`, await colours(contents), ['green']);
      } else {
        expect(`${name}: stays red`, await colours(contents), ['red']);
      }
      window.destroy();
    }
  },

  // An animated PNG plays as a GIF does: without end, or its one play.
  async 'animated PNG'() {
    for (const [name, plays, wanted] of [['looping', 0, 'loops'],
      ['one play', 1, 'ends']]) {
      const window = new WebPageWindow({ show: false, width: 200,
        height: 200, useContentSize: true });
      window.showInactive();
      const contents = window.webContents;
      await load(contents, pageOf(apng(20, 20, [kRed, kGreen], 10, plays),
        'png'));
      expect(`${name}: green`, await until(contents, 'green'), true);
      if (wanted === 'loops') {
        expect(`${name}: red again`, await until(contents, 'red'), true);
      } else {
        expect(`${name}: stays green`, await colours(contents), ['green']);
      }
      window.destroy();
    }
  },

  // A hidden page's image holds its frame and plays on once shown.
  async hidden() {
    const window = await openPage('animate', 0);
    const contents = window.webContents;
    expect('plays while shown', await until(contents, 'green'), true);
    window.hide();
    // The page hears it is hidden with its images.
    while (await contents.mainFrame.runScriptInWindow(
      'document.visibilityState') !== 'hidden') await pause(10);
    const held = await colour(contents);
    expect('holds while hidden', await colours(contents), [held]);
    window.showInactive();
    const other = held === 'red' ? 'green' : 'red';
    expect('plays once shown', await until(contents, other), true);
    window.destroy();
  },

  // An offscreen page paints each new frame of its image, only the image's
  // box changing: three frames, each another colour than the one before.
  async offscreen() {
    const window = new WebPageWindow({ show: false, width: 200, height: 200,
      useContentSize: true, webPreferences: { offscreen: true } });
    const contents = window.webContents;
    const seen = [];
    const done = new Promise((resolve) => {
      contents.on('paint', (event, dirty, image) => {
        const name = image.isEmpty() ? null : nameAt(image, 20, 20);
        // Frames before the image arrived show the page alone.
        if (seen.length === 3 || (name !== 'red' && name !== 'green') ||
            name === seen[seen.length - 1]) return;
        if (seen.length) {
          expect('changed part', dirty, { x: 10, y: 10, width: 20,
            height: 20 });
        }
        seen.push(name);
        if (seen.length === 3) resolve('three frames');
      });
    });
    await load(contents, pageOf(gif(20, 20, [kRed, kGreen], 10, 0)));
    // Bounded only so that a page that never animates ends the check.
    const never = pause(10000).then(() => `only ${seen}`);
    expect('offscreen frames', await Promise.race([done, never]),
      'three frames');
    window.destroy();
  },

  // The policy reaches a running page's renderer: no animation brings the
  // first frame back and holds it; animate plays again.
  async 'policy on a running page'() {
    const window = await openPage('animate', 0);
    const contents = window.webContents;
    expect('plays', await until(contents, 'green'), true);
    contents.setImageAnimationPolicy('noAnimation');
    // A script answered after the change comes from a renderer that has it.
    await contents.mainFrame.runScriptInWindow('0');
    expect('first frame', await colour(contents), 'red');
    expect('held', await colours(contents), ['red']);
    contents.setImageAnimationPolicy('animate');
    expect('plays again', await until(contents, 'green'), true);
    window.destroy();
  },
};

app.whenReady().then(async () => {
  for (const [name, check] of Object.entries(checks)) {
    try {
      await check();
    } catch (error) {
      failures.push(`${name}: ${error.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
