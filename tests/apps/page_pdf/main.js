// PDF output through real renderers: page sizes, ranges, backgrounds,
// header and footer templates, links, outline and tags, read back with
// poppler's tools. Prints "FAILED <name>: <why>" for each check that does
// not hold, then exits 1.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-pdf-'));
let written = 0;
function save(bytes) {
  const file = path.join(folder, `out${written++}.pdf`);
  fs.writeFileSync(file, bytes);
  return file;
}
const run = (tool, args) =>
  childProcess.execFileSync(tool, args, { encoding: 'latin1' });
function info(bytes) {
  const text = run('pdfinfo', [save(bytes)]);
  const pages = Number(/^Pages:\s+(\d+)/m.exec(text)[1]);
  const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(text);
  return { pages, size: [Math.round(size[1]), Math.round(size[2])] };
}
const text = (bytes, page) => run('pdftotext',
  ['-f', String(page), '-l', String(page), save(bytes), '-']);
// The colour at the middle of the first page, rendered at 10 dpi.
function middleColour(bytes) {
  const file = save(bytes);
  run('pdftoppm', ['-r', '10', '-f', '1', '-l', '1', file,
    path.join(folder, 'raster')]);
  const ppm = fs.readdirSync(folder).find((name) => name.startsWith('raster'));
  const data = fs.readFileSync(path.join(folder, ppm));
  fs.unlinkSync(path.join(folder, ppm));
  // P6 header: magic, width, height, maximum, each ended by whitespace.
  const header = data.toString('latin1', 0, 40).split(/\s+/);
  const width = Number(header[1]);
  const height = Number(header[2]);
  const offset = header.slice(0, 4).join(' ').length + 1;
  const i = offset + (Math.floor(height / 2) * width + Math.floor(width / 2)) * 3;
  return [data[i], data[i + 1], data[i + 2]];
}
async function rejection(promise) {
  try {
    await promise;
  } catch (error) {
    return error.message;
  }
  return 'resolved';
}

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}
async function openPage(name) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  await load(window.webContents, name);
  return window;
}

async function sizeAndRangeChecks() {
  const window = await openPage('five.html');
  const contents = window.webContents;
  const whole = await contents.printToPDF({});
  expect('is a PDF', whole.toString('latin1', 0, 5), '%PDF-');
  expect('defaults', info(whole), { pages: 5, size: [612, 792] });
  expect('landscape', info(await contents.printToPDF({ landscape: true })),
    { pages: 5, size: [792, 612] });
  expect('named size', info(await contents.printToPDF({ pageSize: 'A4' })).size,
    [595, 842]);
  expect('inch size', info(await contents.printToPDF(
    { pageSize: { width: 5, height: 4 } })).size, [360, 288]);
  const two = await contents.printToPDF({ pageRanges: '2-3' });
  expect('range pages', info(two).pages, 2);
  expect('range text', [text(two, 1).includes('Section two'),
    text(two, 2).includes('Section three')], [true, true]);
  expect('past the end', await rejection(contents.printToPDF(
    { pageRanges: '9' })), 'Failed to generate PDF: Page range exceeds page count');
  expect('bad range', await rejection(contents.printToPDF({ pageRanges: 'x' })),
    'Invalid PDF options: Page range syntax error');
  expect('bad scale', await rejection(contents.printToPDF({ scale: 5 })),
    'Invalid PDF options: scale is outside [0.1 - 2] range');
  expect('bad paper', await rejection(contents.printToPDF(
    { pageSize: { width: 0, height: 4 } })),
  'Invalid PDF options: paperWidth is zero or negative');
  expect('bad type', await rejection(contents.printToPDF({ landscape: 'yes' })),
    'Invalid PDF options: landscape must be a boolean');
  window.destroy();
}

async function lineBreakChecks() {
  // 40 lines of 50 CSS pixels below the body's 8-pixel margin, over pages
  // of 979 (10.2 inches of content): 19 whole lines a page, none cut.
  const window = await openPage('lines.html');
  const pdf = await window.webContents.printToPDF({});
  expect('line pages', info(pdf).pages, 3);
  const first = text(pdf, 1);
  const second = text(pdf, 2);
  expect('lines kept whole', [first.includes('Line 19'),
    first.includes('Line 20'), second.includes('Line 20')], [true, false, true]);
  const half = await window.webContents.printToPDF({ scale: 0.5 });
  expect('scaled pages', info(half).pages, 2);
  window.destroy();
  // A break after the last box starts no empty page.
  const trailing = await openPage('trailing.html');
  const broken = await trailing.webContents.printToPDF({});
  expect('trailing break pages', info(broken).pages, 2);
  expect('second page', text(broken, 2).includes('Second page.'), true);
  trailing.destroy();
  // A box placed far below the element holding it prints on its own page.
  const placed = await openPage('placed.html');
  const moved = await placed.webContents.printToPDF({});
  expect('placed box', [text(moved, 1).includes('Placed below'),
    text(moved, 2).includes('Placed below')], [false, true]);
  placed.destroy();
}

async function backgroundChecks() {
  const window = await openPage('red.html');
  const contents = window.webContents;
  expect('no background', middleColour(await contents.printToPDF({})),
    [255, 255, 255]);
  expect('background', middleColour(
    await contents.printToPDF({ printBackground: true })), [255, 0, 0]);
  window.destroy();
}

async function headerFooterChecks() {
  const window = await openPage('three.html');
  const pdf = await window.webContents.printToPDF({
    displayHeaderFooter: true,
    headerTemplate: '<div><span class="title"></span></div>',
    footerTemplate:
      '<div><span class="pageNumber"></span>/<span class="totalPages"></span></div>',
  });
  expect('footer pages', info(pdf).pages, 3);
  expect('footer', text(pdf, 1).includes('1/3'), true);
  expect('footer last', text(pdf, 3).includes('3/3'), true);
  expect('header title', text(pdf, 2).includes('Three'), true);
  const plain = await window.webContents.printToPDF({
    footerTemplate: '<div><span class="pageNumber"></span>/x</div>' });
  expect('templates only when asked', text(plain, 1).includes('1/x'), false);
  window.destroy();
}

async function markChecks() {
  const window = await openPage('marks.html');
  const contents = window.webContents;
  const plain = (await contents.printToPDF({})).toString('latin1');
  expect('link', [plain.includes('/Link'),
    plain.includes('https://example.com/docs')], [true, true]);
  expect('nothing asked', [plain.includes('/Outlines'),
    plain.includes('/StructTreeRoot')], [false, false]);
  const marked = (await contents.printToPDF({ generateDocumentOutline: true,
    generateTaggedPDF: true })).toString('latin1');
  expect('outline and tags', [marked.includes('/Outlines'),
    marked.includes('Chapter One'), marked.includes('/StructTreeRoot')],
  [true, true, true]);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const checks of [sizeAndRangeChecks, lineBreakChecks, backgroundChecks,
    headerFooterChecks, markChecks]) {
    try {
      await checks();
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  fs.rmSync(folder, { recursive: true, force: true });
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
