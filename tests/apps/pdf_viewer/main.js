// The document viewer through the real executable: PDF windows served by
// a loopback server show their pages drawn in the viewer's own process,
// near the viewport only; broken, locked and oversized documents leave the
// viewer's process and the window alive. Prints "FAILED <name>: <why>" for
// each check that does not hold, then exits 1.
const http = require('http');
const { app, WebPageWindow } = require('vireo');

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
// function of the pages' object references.
function pdf(pages, extra = '') {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${pages.map((_, i) => `${3 + 2 * i} 0 R`)
      .join(' ')}] /Count ${pages.length} >>`];
  const refs = pages.map((_, i) => `${3 + 2 * i} 0 R`);
  pages.forEach(({ size = [612, 792], content = '', annots }, i) => {
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${size[0]} ` +
      `${size[1]}] /Contents ${4 + 2 * i} 0 R /Resources << /Font << /F1 ` +
      '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>' +
      `${annots ? ` /Annots [${annots(refs)}]` : ''} >>`);
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\n` +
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
const documents = {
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
  } catch (error) {
    failures.push(`threw: ${error.stack}`);
  }
  server.close();
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
