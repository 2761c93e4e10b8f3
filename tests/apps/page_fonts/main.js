// Web fonts through a real renderer: faces of @font-face rules and faces a
// script makes load into document.fonts with their events, and text laid
// out, measured, painted and drawn on a canvas in the loaded face (fonts
// made by fonts.js, whose widths tell them from the system's); broken font
// files fail without harming the renderer, another origin's font needs its
// permission. Pages come from loopback servers. Prints "FAILED <name>:
// <why>" for each check that does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
const { makeFont, makeWoff } = require('./fonts.js');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// 1.5 em boxes: "abcd" at 20px is 120px wide; the pair's bold face 2.5 em.
const wide = makeFont('Wide Inside', 1500);
const fonts = {
  '/fonts/wide.ttf': wide,
  '/fonts/wide.woff': makeWoff('Wide Woff', 1500),
  '/fonts/pair-400.ttf': makeFont('Pair Regular', 1500, 400),
  '/fonts/pair-700.ttf': makeFont('Pair Bold', 2500, 700),
};
// Damaged fonts: FreeType must refuse or survive each.
const broken = [
  Buffer.alloc(0),
  wide.subarray(0, 4),
  wide.subarray(0, 12),
  wide.subarray(0, 200),
  wide.subarray(0, wide.length >> 1),
  wide.subarray(0, wide.length - 7),
  Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7919 + 13) & 0xff)),
  (() => { const b = Buffer.from(wide); b.writeUInt16BE(0xfff0, 4); return b; })(),
  (() => {
    // Every table's offset past the end.
    const b = Buffer.from(wide);
    for (let i = 0; i < b.readUInt16BE(4); i++) b.writeUInt32BE(0x7ffffff0, 12 + 16 * i + 8);
    return b;
  })(),
  (() => {
    // Glyph outlines overwritten with noise.
    const b = Buffer.from(wide);
    for (let i = 0; i < b.readUInt16BE(4); i++) {
      if (b.toString('latin1', 12 + 16 * i, 16 + 16 * i) !== 'glyf') continue;
      const at = b.readUInt32BE(12 + 16 * i + 8);
      for (let j = 0; j < 400; j++) b[at + j] = (j * 37 + 11) & 0xff;
    }
    return b;
  })(),
  (() => { const b = Buffer.from(makeWoff('Bad Woff', 1500)); b.fill(0x5a, 44 + 20 * 10); return b; })(),
];

function serve(allowOrigin) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    let body = fonts[url.pathname];
    const bad = /^\/bad\/(\d+)$/.exec(url.pathname);
    if (bad) body = broken[Number(bad[1])];
    const headers = { 'Content-Type': 'font/ttf' };
    if (url.pathname === '/') {
      body = fs.readFileSync(path.join(__dirname, 'pages', 'fonts.html'));
      headers['Content-Type'] = 'text/html';
    }
    if (!body) {
      response.writeHead(404);
      response.end();
      return;
    }
    if (allowOrigin && url.searchParams.has('allow')) {
      headers['Access-Control-Allow-Origin'] = '*';
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  const server = await serve(false);
  const other = await serve(true);
  const base = `http://127.0.0.1:${server.address().port}`;
  const otherBase = `http://127.0.0.1:${other.address().port}`;
  const window = new WebPageWindow({ show: false, width: 600, height: 400 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(base + '/', {});
  });
  const run = (script) => contents.mainFrame.runScriptInWindow(script);

  // A rule's face joins the set and loads at once; ready waits for it.
  const ruled = await run(`(async () => {
    await document.fonts.ready;
    const faces = [...document.fonts].map((face) => [face.family, face.status,
      face.display, face.unicodeRange, face.weight]);
    const readd = (() => {
      try { document.fonts.add([...document.fonts][0]); return 'added'; } catch (e) { return e.name; }
    })();
    return [faces, document.getElementById('ruled').offsetWidth, document.fonts.status,
      document.fonts.check('20px "Wide Rule"'), events, readd,
      document.fonts.delete([...document.fonts][0]), document.fonts.size];
  })()`);
  expect('rule face', ruled, [[['Wide Rule', 'loaded', 'swap', 'U+0-7F', 'normal']], 120,
    'loaded', true, [['loading', ['Wide Rule loading']], ['loadingdone', ['Wide Rule loaded']]],
    'added', false, 1]);

  // A script's face: the fallback's width before, the face's after, in the
  // layout, the canvas and a range alike.
  const later = await run(`(async () => {
    const span = document.getElementById('later');
    const ctx = document.getElementById('canvas').getContext('2d');
    ctx.font = '20px Later';
    const range = document.createRange();
    range.selectNodeContents(span);
    const measure = () => [span.offsetWidth, Math.round(ctx.measureText('abcd').width),
      Math.round(range.getBoundingClientRect().width)];
    const before = measure();
    const face = new FontFace('Later', 'url(/fonts/wide.ttf)');
    document.fonts.add(face);
    events.length = 0;
    const loading = face.load();
    const during = [face.status, document.fonts.status];
    const settled = (await loading) === face;
    await document.fonts.ready;
    return [before.map((w) => w !== 120), during, settled, face.status, measure(),
      events.map(([type]) => type)];
  })()`);
  expect('script face', later, [[true, true, true], ['loading', 'loading'], true,
    'loaded', [120, 120, 120], ['loading', 'loadingdone']]);

  // WOFF, and a family of two weights from bytes: the bold text takes the
  // bold face; the canvas too.
  const kinds = await run(`(async () => {
    const woff = new FontFace('WoffFace', 'url("/fonts/wide.woff") format("woff")');
    document.fonts.add(woff);
    await woff.load();
    const bytes = async (url) => (await fetch(url)).arrayBuffer();
    const [light, heavy] = [await bytes('/fonts/pair-400.ttf'), await bytes('/fonts/pair-700.ttf')];
    const regular = new FontFace('Pair', light);
    const bold = new FontFace('Pair', new Uint8Array(heavy), { weight: 'bold' });
    const made = [regular.status, bold.status];
    document.fonts.add(regular).add(bold);
    await Promise.all([regular.loaded, bold.loaded]);
    const ctx = document.getElementById('canvas').getContext('2d');
    const width = (font) => { ctx.font = font; return Math.round(ctx.measureText('abcd').width); };
    return [document.getElementById('woff').offsetWidth, made,
      document.getElementById('pair').offsetWidth, width('20px Pair'), width('bold 20px Pair')];
  })()`);
  expect('woff and weights', kinds, [120, ['loading', 'loading'], 200, 120, 200]);

  // A face's unicode-range limits the characters it draws; the rest fall
  // back to the next family.
  const ranged = await run(`(async () => {
    const face = new FontFace('Ranged', 'url(/fonts/wide.ttf)', { unicodeRange: 'U+61-62, U+7A' });
    document.fonts.add(face);
    await face.load();
    const span = document.getElementById('broken');
    const width = (text, family) => {
      span.textContent = text;
      span.style.fontFamily = family;
      return span.offsetWidth;
    };
    const result = [face.unicodeRange, width('ab', 'Ranged, sans-serif'), width('z', 'Ranged'),
      width('abcd', 'Ranged, sans-serif') === 60 + width('cd', 'sans-serif')];
    span.textContent = 'abcd';
    return result;
  })()`);
  expect('unicode-range', ranged, ['U+61-62, U+7A', 60, 30, true]);

  // local() names an installed font by its full name.
  const local = await run(`(async () => {
    const face = new FontFace('Here', 'local("DejaVu Sans Mono"), url(/none)');
    document.fonts.add(face);
    await face.load();
    const missing = await new FontFace('Gone', 'local(NoSuchFontAnywhere)').load()
      .then(() => 'loaded', (e) => e.name);
    const span = document.getElementById('broken');
    const ctx = document.getElementById('canvas').getContext('2d');
    const widths = (family) => {
      span.style.fontFamily = family;
      ctx.font = '20px ' + family;
      return [span.offsetWidth, Math.round(ctx.measureText('abcd').width)];
    };
    const [here, mono, sans] = [widths('Here'), widths('"DejaVu Sans Mono"'), widths('sans-serif')];
    return [face.status, missing, JSON.stringify(here) === JSON.stringify(mono),
      here[0] !== sans[0]];
  })()`);
  expect('local fonts', local, ['loaded', 'NetworkError', true, true]);

  // The painted text is the face's boxes: along the middle of the line,
  // most of the span is ink.
  const box = await run(`(() => {
    const r = document.getElementById('later').getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width)];
  })()`);
  const image = await contents.capturePage();
  const { width } = image.getSize();
  const bitmap = image.toBitmap();
  let ink = 0;
  const y = box[1] + 9;
  for (let x = box[0]; x < box[0] + box[2]; x++) {
    if (bitmap[(y * width + x) * 4] < 128) ink++;
  }
  expect('painted boxes', ink > box[2] * 0.8, true);

  // fillText's maxWidth condenses the text to fit.
  const condensed = await run(`(() => {
    const canvas = document.getElementById('canvas');
    const ctx = canvas.getContext('2d');
    const right = (maxWidth) => {
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      ctx.font = '20px Later';
      ctx.fillStyle = '#000';
      if (maxWidth === undefined) ctx.fillText('abcd', 0, 40);
      else ctx.fillText('abcd', 0, 40, maxWidth);
      const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      let last = -1;
      for (let x = 0; x < canvas.width; x++) {
        for (let y = 0; y < canvas.height; y++) {
          if (data[(y * canvas.width + x) * 4 + 3] > 128) { last = x; break; }
        }
      }
      return last;
    };
    ctx.textAlign = 'start';
    const plain = right();
    const fitted = right(60);
    const roomy = right(500);
    const none = right(0);
    return [plain > 110, fitted > 50 && fitted < 60, roomy === plain, none];
  })()`);
  expect('maxWidth', condensed, [true, true, true, -1]);

  // Broken fonts: bytes fail with SyntaxError, URLs with NetworkError, the
  // renderer lives on and text in them falls back.
  const damaged = await run(`(async () => {
    const results = [];
    const span = document.getElementById('broken');
    const ctx = document.getElementById('canvas').getContext('2d');
    for (let i = 0; i < ${broken.length}; i++) {
      const bytes = await (await fetch('/bad/' + i)).arrayBuffer();
      const fromBytes = new FontFace('Bad' + i, bytes);
      const fromUrl = new FontFace('BadUrl' + i, 'url(/bad/' + i + ')');
      document.fonts.add(fromBytes).add(fromUrl);
      const outcome = (face) => face.load().then(() => 'loaded', (e) => e.name);
      const row = [await outcome(fromBytes), await outcome(fromUrl)];
      // Drawn and measured in whatever the face became.
      span.style.fontFamily = 'Bad' + i + ', sans-serif';
      ctx.font = '20px Bad' + i;
      ctx.fillText('abcd', 0, 40);
      row.push(span.offsetWidth > 0, ctx.measureText('abcd').width >= 0);
      results.push(row.join(' '));
    }
    return results;
  })()`);
  const refused = 'SyntaxError NetworkError true true';
  expect('broken fonts', damaged.slice(0, 4), [refused, refused, refused, refused]);
  expect('broken fonts all settle', damaged.every((row) =>
    row === refused || row === 'loaded loaded true true'), true);
  expect('garbage refused', [damaged[6], damaged[8]], [refused, refused]);
  await contents.capturePage();
  expect('renderer lives on', await run('document.fonts.size > 0'), true);

  // Another origin's font loads only with its permission.
  const cors = await run(`(async () => {
    const outcome = (url) => new FontFace('X', 'url(' + url + ')').load()
      .then(() => 'loaded', (e) => e.name);
    return [await outcome('${otherBase}/fonts/wide.ttf'),
      await outcome('${otherBase}/fonts/wide.ttf?allow')];
  })()`);
  expect('cross-origin fonts', cors, ['NetworkError', 'loaded']);

  // Rules a script inserts and adopted sheets' rules give faces too.
  const inserted = await run(`(async () => {
    const sheet = [...document.styleSheets].find((s) => s.ownerNode.id !== 'rules');
    sheet.insertRule('@font-face { font-family: Inserted; src: url(/fonts/wide.ttf); font-weight: 300 }', 0);
    const adopted = new CSSStyleSheet();
    adopted.replaceSync('@font-face { font-family: Adopted; src: url(/fonts/wide.woff) }');
    document.adoptedStyleSheets = [adopted];
    await document.fonts.ready;
    const faces = [...document.fonts].filter((face) => ['Inserted', 'Adopted'].includes(face.family))
      .map((face) => [face.family, face.status, face.weight]);
    const span = document.getElementById('broken');
    span.style.fontFamily = 'Adopted';
    const width = span.offsetWidth;
    sheet.deleteRule(0);
    return [faces, width, [...document.fonts].some((face) => face.family === 'Inserted')];
  })()`);
  expect('inserted and adopted rules', inserted,
    [[['Inserted', 'loaded', '300'], ['Adopted', 'loaded', 'normal']], 120, false]);

  // Removing the rule removes its face; script faces stay.
  const removed = await run(`(async () => {
    const size = document.fonts.size;
    document.getElementById('rules').remove();
    const families = [...document.fonts].map((face) => face.family);
    return [families.includes('Wide Rule'), document.fonts.size === size - 1,
      families.includes('Later'), document.getElementById('ruled').offsetWidth !== 120];
  })()`);
  expect('rule removed', removed, [false, true, true, true]);

  window.destroy();
  server.close();
  other.close();
}

app.whenReady().then(() => main().catch((error) => {
  failures.push(`run: ${error && error.stack}`);
})).then(() => {
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
