// The document viewer through the real executable: PDF windows served by
// a loopback server show their pages drawn in the viewer's own process,
// near the viewport only; broken, locked and oversized documents leave the
// viewer's process and the window alive. Prints "FAILED <name>: <why>" for
// each check that does not hold, then exits 1.
const crypto = require('crypto');
const http = require('http');
const { app, clipboard, WebPageWindow } = require('vireo');

const controls = process._linkedBinding('contents_test');

app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(read) {
  for (let i = 0; i < 500; i++) {
    const value = await Promise.resolve().then(read).catch(() => null);
    if (value) return value;
    await sleep(10);
  }
  return null;
}

// A PDF with one page per entry of `pages` ({ size: [w, h], content,
// annots }; pages may write with /F1, Helvetica), its cross-reference table
// at the right offsets; `extra` goes into the trailer. `annots` is a
// function of the pages' object references; `seal(number, content)` gives
// the bytes of the content stream of object `number`.
function pdf(pages, extra = '', seal = (number, content) => content) {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pages.map((_, i) => `${3 + 2 * i} 0 R`)
      .join(' ')}] /Count ${pages.length} >>`];
  const refs = pages.map((_, i) => `${3 + 2 * i} 0 R`);
  pages.forEach(({ size = [612, 792], content = '', annots }, i) => {
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${size[0]} ` +
      `${size[1]}] /Contents ${4 + 2 * i} 0 R /Resources << /Font << /F1 ` +
      '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>' +
      `${annots ? ` /Annots [${annots(refs)}]` : ''} >>`);
    const bytes = seal(4 + 2 * i, content);
    objects.push(`<< /Length ${bytes.length} >>\nstream\n${bytes}\n` +
      'endstream');
  });
  let text = '%PDF-1.4\n';
  const offsets = objects.map((object, i) => {
    const at = text.length;
    text += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n` +
    offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`)
      .join('') +
    `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R ${extra}>>\n` +
    `startxref\n${xref}\n%%EOF\n`;
  return text;
}

// Page 1 almost wholly red; page 2 blue.
const kRed = pdf([{ content: '1 0 0 rg 36 36 540 720 re f' },
  { content: '0 0 1 rg 36 36 540 720 re f' }]);
const kLong = pdf(Array.from({ length: 200 },
  () => ({ content: '0 0.5 0 rg 0 0 612 792 re f' })));
const kHuge = pdf([{ size: [100000, 100000],
  content: '1 0 0 rg 0 0 100000 100000 re f' }]);
// Locked with a password the viewer does not have.
const kLocked = pdf([{ content: '1 0 0 rg 0 0 612 792 re f' }],
  `/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <${'ab'.repeat(32)}> ` +
  `/U <${'cd'.repeat(32)}> >> /ID [<${'01'.repeat(16)}> <${'01'.repeat(16)}>] `);
const kBroken = '%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 9 0 R >>\n' +
  'garbage \x00\xff trailer << /Root 7 0 R >>\n%%EOF\n';
// Three pages, "Hello" on the first two; page 1 links to page 3, to a web
// address and to a script address.
const kHello = (y) => `BT /F1 24 Tf 72 ${y} Td (Hello viewer) Tj ET`;
const kLink = (rect, action) =>
  `<< /Type /Annot /Subtype /Link /Rect [${rect.join(' ')}] ${action} >>`;
const kLinked = pdf([
  { content: kHello(700),
    annots: (refs) => [
      kLink([72, 600, 272, 640], `/Dest [${refs[2]} /XYZ 0 792 0]`),
      kLink([72, 500, 272, 540],
        '/A << /S /URI /URI (https://example.invalid/next) >>'),
      kLink([72, 400, 272, 440], '/A << /S /URI /URI (javascript:alert(1)) >>'),
    ].join(' ') },
  { content: kHello(300) },
  { content: '0 0 1 rg 36 36 540 720 re f' }]);
// Locked with a user password (the standard handler, revision 2: RC4 with
// a 40-bit key), "Hello viewer" on its one page.
const kSecret = 'open sesame';
function rc4(key, data) {
  const state = [...Array(256).keys()];
  for (let i = 0, j = 0; i < 256; i++) {
    j = (j + state[i] + key[i % key.length]) & 255;
    [state[i], state[j]] = [state[j], state[i]];
  }
  const out = Buffer.alloc(data.length);
  for (let n = 0, i = 0, j = 0; n < data.length; n++) {
    i = (i + 1) & 255;
    j = (j + state[i]) & 255;
    [state[i], state[j]] = [state[j], state[i]];
    out[n] = data[n] ^ state[(state[i] + state[j]) & 255];
  }
  return out;
}
function lockedWith(password, pages) {
  const md5 = (...parts) => crypto.createHash('md5')
    .update(Buffer.concat(parts)).digest();
  const padding = Buffer.from('28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e' +
    '802f0ca9fe6453697a', 'hex');
  const padded = Buffer.concat([Buffer.from(password, 'latin1'), padding])
    .subarray(0, 32);
  const id = Buffer.alloc(16, 7);
  const permissions = Buffer.alloc(4);
  permissions.writeInt32LE(-4);
  const owner = rc4(md5(padded).subarray(0, 5), padded);
  const key = md5(padded, owner, permissions, id).subarray(0, 5);
  const user = rc4(key, padding);
  const seal = (number, content) => rc4(md5(key,
    Buffer.from([number & 255, (number >> 8) & 255, number >> 16, 0, 0]))
    .subarray(0, 10), Buffer.from(content, 'latin1')).toString('latin1');
  return pdf(pages, `/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O ` +
    `<${owner.toString('hex')}> /U <${user.toString('hex')}> >> ` +
    `/ID [<${id.toString('hex')}> <${id.toString('hex')}>] `, seal);
}
const kSecretDocument = lockedWith(kSecret, [{ content: kHello(700) }]);
const documents = {
  '/secret.pdf': kSecretDocument,
  '/linked.pdf': kLinked,
  '/red.pdf': kRed, '/long.pdf': kLong, '/huge.pdf': kHuge,
  '/locked.pdf': kLocked, '/broken.pdf': kBroken,
};

// A pixel of the viewer frame's own capture (the page's capture leaves
// frames of other renderers out).
async function viewerPixel(viewer, x, y) {
  const [width, height] = JSON.parse(await viewer.runScriptInWindow(
    'JSON.stringify([innerWidth, innerHeight])'));
  if (!controls.captureFrame(viewer.processId, viewer.routingId, width,
    height)) return null;
  return until(() => {
    const rgb = controls.capturedPixel(x, y);
    return rgb.length ? rgb : null;
  });
}

// The window's viewer frame once it has shown `ready`'s answer.
async function openViewer(port, name) {
  const window = new WebPageWindow({ show: false,
    webPreferences: { partition: 'persist:viewer' } });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(`http://127.0.0.1:${port}/${name}`, {});
  });
  const viewer = await until(() => window.webContents.mainFrame
    .framesInSubtree.find((frame) => frame.url.startsWith('vireo-extensions:')));
  return { window, viewer };
}

const kState = `JSON.stringify((() => {
  const pages = document.getElementById('pages');
  const message = document.getElementById('message');
  const canvases = [...document.querySelectorAll('canvas.page')];
  return {
    title: document.title,
    pages: pages.dataset.pageCount ? Number(pages.dataset.pageCount) : null,
    message: message ? message.textContent : null,
    drawn: canvases.flatMap((c, i) => c.dataset.drawn ? [i] : []),
    first: canvases.length ? [canvases[0].width, canvases[0].height,
      Math.round(canvases[0].getBoundingClientRect().width)] : null,
    width: document.documentElement.clientWidth,
  };
})())`;

async function state(viewer) {
  return JSON.parse(await until(() => viewer.runScriptInWindow(kState)) ||
    'null');
}

async function viewerPages(port) {
  const { window, viewer } = await openViewer(port, 'red.pdf');
  const shown = await state(viewer);
  expect('a PDF shows its pages', [shown.title, shown.pages, shown.message,
    shown.drawn], ['red.pdf', 2, null, [0, 1]]);
  // As wide as the viewer, less its margins, in the page's proportions.
  const width = shown.width - 24;
  expect('the first page is as wide as the viewer',
    shown.first, [width, Math.round(width * 792 / 612), width]);
  expect('the viewer\'s capture shows the first page, on its ground',
    [await viewerPixel(viewer, 400, 100), await viewerPixel(viewer, 4, 40)],
    [[255, 0, 0], [38, 38, 38]]);
  expect('the viewer runs in a process of its own',
    viewer.processId !== window.webContents.mainFrame.processId, true);
  window.destroy();
}

async function longDocument(port) {
  const { window, viewer } = await openViewer(port, 'long.pdf');
  const shown = await state(viewer);
  expect('a long document counts all its pages', shown.pages, 200);
  expect('only the pages near the viewport are drawn',
    [shown.drawn[0], shown.drawn.length > 0 && shown.drawn.length < 6],
    [0, true]);
  await viewer.runScriptInWindow(
    'window.scrollTo(0, document.documentElement.scrollHeight)');
  const end = await until(async () => {
    const now = await state(viewer);
    return now.drawn.includes(199) ? now : null;
  });
  expect('scrolling to the end draws the last pages',
    end && [end.drawn.includes(199), end.drawn.length < 12], [true, true]);
  window.destroy();
}

async function refusedDocuments(port) {
  const cases = [
    ['broken.pdf', 'Failed to load PDF document'],
    ['locked.pdf', 'This document is password protected.'],
  ];
  for (const [name, message] of cases) {
    const { window, viewer } = await openViewer(port, name);
    const shown = await state(viewer);
    expect(`${name} shows the viewer's error`,
      [shown.title, shown.pages, shown.message, shown.drawn],
      [name, null, message, []]);
    expect(`${name} leaves the window alive`, await window.webContents
      .mainFrame.runScriptInWindow('document.querySelector("embed").type'),
    'application/pdf');
    window.destroy();
  }
  // A page declaring 100000 points square is drawn scaled to the viewer.
  const { window, viewer } = await openViewer(port, 'huge.pdf');
  const shown = await state(viewer);
  expect('an oversized page is drawn as wide as the viewer',
    [shown.drawn, shown.first], [[0], [shown.width - 24,
      shown.width - 24, shown.width - 24]]);
  window.destroy();
}

const kToolbar = `JSON.stringify((() => {
  const canvas = document.querySelector('canvas.page');
  return {
    page: document.getElementById('page-number').value,
    count: document.getElementById('page-count').textContent,
    zoom: document.getElementById('zoom-level').textContent,
    width: Math.round(canvas.getBoundingClientRect().width),
    height: Math.round(canvas.getBoundingClientRect().height),
    room: innerHeight - document.getElementById('toolbar').offsetHeight - 24,
    found: document.getElementById('find-count').textContent,
    marks: document.querySelectorAll('.match').length,
  };
})())`;

async function toolbarZoomLinksAndFind(port) {
  const { window, viewer } = await openViewer(port, 'linked.pdf');
  await state(viewer);
  const toolbar = async (script = '') => JSON.parse(
    await viewer.runScriptInWindow(`{${script}};${kToolbar}`));
  const click = (id) => `document.getElementById('${id}').click()`;
  const first = await toolbar();
  expect('the toolbar shows the page and the count',
    [first.page, first.count], ['1', '3']);
  // The field is white in the dark toolbar; its number is drawn in black.
  const [left, across, bar] = JSON.parse(await viewer.runScriptInWindow(
    `JSON.stringify([document.getElementById('page-number'),
      document.getElementById('toolbar')].map((e) =>
      e.getBoundingClientRect()).flatMap((r, i) => i ? [r.height]
      : [r.left, r.width]))`));
  await viewerPixel(viewer, 0, 0);
  let inked = 0;
  for (let y = 0; y < bar; y++) {
    for (let x = Math.ceil(left); x < left + across; x++) {
      const [r, g, b] = controls.capturedPixel(x, y);
      if (r + g + b < 60) inked++;
    }
  }
  expect('the page-number box paints its number', inked > 5, true);
  // Fit to width: 612 points across the viewer's width less its margins.
  const fitted = Math.round((first.width / (612 * 96 / 72)) * 100);
  expect('the zoom starts fitted to the width', first.zoom, `${fitted}%`);
  const steps = [0.25, 1 / 3, 0.5, 2 / 3, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5,
    1.75, 2, 2.5, 3, 4];
  const above = steps.find((factor) => factor * 100 > fitted + 0.5);
  const zoomedIn = await toolbar(click('zoom-in'));
  expect('zooming in takes the next step above',
    [zoomedIn.zoom, zoomedIn.width],
    [`${Math.round(above * 100)}%`, Math.round(612 * above * 96 / 72)]);
  let top = zoomedIn;
  for (let i = 0; i < 20; i++) top = await toolbar(click('zoom-in'));
  let bottom = top;
  for (let i = 0; i < 20; i++) bottom = await toolbar(click('zoom-out'));
  expect('the steps end at 400% and 25%', [top.zoom, bottom.zoom],
    ['400%', '25%']);
  const page = await toolbar(`${click('fit')};${click('fit')}`);
  expect('fit to the page shows the whole page',
    [page.height, page.width], [page.room, Math.round(page.room * 612 / 792)]);
  const width = await toolbar(click('fit'));
  expect('fit to the width again', width.width, first.width);

  const anchors = JSON.parse(await viewer.runScriptInWindow(
    'JSON.stringify([...document.querySelectorAll("a.link")].map((a) => a.href))'));
  expect('links to a page and to the web; a script address is none',
    anchors.map((href) => href.replace(/^.*#/, '#')).sort(),
    ['#page=3', 'https://example.invalid/next']);
  const opened = new Promise((resolve) => {
    window.webContents.once('will-create-new-window', (event, url) => {
      event.preventDefault();
      resolve(url);
    });
  });
  const linked = await toolbar(
    'document.querySelector("a.link[data-page]").click()');
  expect('a link to a page goes there', linked.page, '3');
  await viewer.runScriptInWindow(
    'document.querySelector("a.link:not([data-page])").click()');
  expect('a web link asks the application for a window',
    await Promise.race([opened, sleep(3000)]), 'https://example.invalid/next');
  const typed = await toolbar(`const input = document.getElementById(
    'page-number'); input.value = '2';
    input.dispatchEvent(new Event('change'))`);
  expect('typing a page number goes there', typed.page, '2');

  const find = (text, key = 'Enter', shiftKey = false) => toolbar(`const box =
    document.getElementById('find'); box.value = ${JSON.stringify(text)};
    box.dispatchEvent(new KeyboardEvent('keydown', { key: '${key}',
      shiftKey: ${shiftKey} }))`);
  const once = await find('hello');
  const twice = await find('hello');
  const wrapped = await find('hello');
  expect('finding marks each match and shows them in turn',
    [once.found, once.marks, once.page, twice.found, twice.page,
      wrapped.found], ['1/2', 2, '1', '2/2', '2', '1/2']);
  const back = await find('viewer', 'Enter', true);
  expect('a new text found backwards shows its last match', back.found,
    '2/2');
  const none = await find('absent');
  expect('a text not there finds nothing', [none.found, none.marks],
    ['0/0', 0]);
  window.destroy();
}

// The client rectangle of a character's box, and a point within it.
const kCharacters = (page) => `JSON.stringify((() => {
  const { text, boxes } = viewerDocument.text(${page});
  const canvas = document.querySelectorAll('canvas.page')[${page}];
  const frame = canvas.getBoundingClientRect();
  const scale = frame.width / 612;
  return Array.from(text).map((c, i) => [c, frame.left + boxes[4 * i] * scale,
    frame.top + boxes[4 * i + 1] * scale, frame.left + boxes[4 * i + 2] *
    scale, frame.top + boxes[4 * i + 3] * scale]);
})())`;

async function selectionAndCopy(port) {
  const { window, viewer } = await openViewer(port, 'linked.pdf');
  await state(viewer);
  const characters = JSON.parse(await viewer.runScriptInWindow(
    kCharacters(0)));
  const word = characters.map(([c]) => c).join('');
  const at = word.indexOf('Hello viewer');
  expect('a page gives its text with a box per character',
    [at >= 0, characters.every(([, l, t, r, b]) => r >= l && b >= t)],
    [true, true]);
  const first = characters[at];
  const last = characters[at + 'Hello viewer'.length - 1];
  const middle = (box) => (box[2] + box[4]) / 2;
  const mouse = (type, x, y) => `document.getElementById('pages')
    .dispatchEvent(new MouseEvent('${type}', { bubbles: true, button: 0,
      clientX: ${x}, clientY: ${y} }))`;
  const dragged = await viewer.runScriptInWindow(`
    ${mouse('mousedown', first[1] + 1, middle(first))};
    ${mouse('mousemove', (last[1] + last[3]) / 2, middle(last))};
    ${mouse('mouseup', last[3] - 1, middle(last))};
    JSON.stringify([document.getElementById('pages').dataset.selection,
      document.querySelectorAll('.selection').length])`);
  expect('a drag over a line selects its text, marked as one box',
    JSON.parse(dragged), ['Hello viewer', 1]);
  clipboard.writeText('before');
  await viewer.runScriptInWindow("document.execCommand('copy')", true);
  expect('copying puts the selection on the clipboard',
    await until(() => clipboard.readText() === 'Hello viewer'), true);
  const all = await viewer.runScriptInWindow(`document.dispatchEvent(
    new KeyboardEvent('keydown', { key: 'a', ctrlKey: true, bubbles: true,
      cancelable: true }));
    document.getElementById('pages').dataset.selection`);
  expect('Ctrl+A selects the text of every page',
    all.split('Hello viewer').length - 1, 2);
  await viewer.runScriptInWindow(`document.dispatchEvent(
    new KeyboardEvent('keydown', { key: 'c', ctrlKey: true, bubbles: true,
      cancelable: true }))`, true);
  expect('Ctrl+C copies it',
    await until(() => clipboard.readText() === all), true);
  window.destroy();
}

async function passwordEntry(port) {
  const { window, viewer } = await openViewer(port, 'secret.pdf');
  const asked = await state(viewer);
  const field = () => viewer.runScriptInWindow(`JSON.stringify((() => {
    const field = document.getElementById('password');
    return field && [field.type, field.value];
  })())`);
  expect('a locked document asks for its password',
    [asked.message, asked.pages, JSON.parse(await field())],
    ['This document is password protected.', null, ['password', '']]);
  const submit = (password) => viewer.runScriptInWindow(`
    document.getElementById('password').value = ${JSON.stringify(password)};
    document.getElementById('password-form').requestSubmit();`);
  await submit('not it');
  const wrong = await state(viewer);
  expect('a wrong password says so and clears the field',
    [wrong.message, wrong.pages, JSON.parse(await field())],
    ['Incorrect password', null, ['password', '']]);
  await submit(kSecret);
  const opened = await until(async () => {
    const now = await state(viewer);
    return now.drawn.length ? now : null;
  });
  expect('the right password opens the document',
    opened && [opened.message, opened.pages, opened.drawn], [null, 1, [0]]);
  const kept = await viewer.runScriptInWindow(`[document.documentElement
    .outerHTML.includes(${JSON.stringify(kSecret)}),
    !!document.getElementById('password'),
    getComputedStyle(document.getElementById('toolbar')).display]`);
  expect('the password is kept nowhere in the page', kept,
    [false, false, 'block']);
  expect('the opened document finds its text', JSON.parse(
    await viewer.runScriptInWindow(
      'JSON.stringify(viewerDocument.find(0, "viewer").length)')), 1);
  window.destroy();
}

app.whenReady().then(async () => {
  const server = http.createServer((req, res) => {
    const body = documents[req.url];
    res.setHeader('Content-Type', body ? 'application/pdf' : 'text/plain');
    res.end(Buffer.from(body || '', 'latin1'));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  try {
    await viewerPages(port);
    await toolbarZoomLinksAndFind(port);
    await longDocument(port);
    await refusedDocuments(port);
    await selectionAndCopy(port);
    await passwordEntry(port);
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
