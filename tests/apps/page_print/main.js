// Printing to printers through the print backend's job control (no print
// system runs): the settings each job carries, printer choice, the print
// dialog's answers and the failures. Prints "FAILED <name>: <why>" for each
// check that does not hold, then exits 1.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, WebPageWindow } = require('vireo');
const controls = process._linkedBinding('printing_test');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vireo-print-'));
function pageCount(bytes) {
  const file = path.join(folder, 'job.pdf');
  fs.writeFileSync(file, bytes);
  const text = childProcess.execFileSync('pdfinfo', [file], { encoding: 'latin1' });
  return Number(/^Pages:\s+(\d+)/m.exec(text)[1]);
}

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}
async function openPage() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  await load(window.webContents, 'three.html');
  return window;
}
const print = (contents, ...args) => new Promise((resolve) => {
  contents.print(...args, (success, reason) => resolve([success, reason]));
});
const printer = (name, extra = {}) =>
  ({ name, displayName: name, description: '', options: {}, ...extra });

// The jobs taken once some arrived (the print itself answers nobody).
async function nextJobs() {
  for (let tries = 0; tries < 400; tries++) {
    const jobs = controls.takeJobs();
    if (jobs.length) return jobs;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  return [];
}

function errorOf(call) {
  try {
    call();
  } catch (error) {
    return error.message;
  }
  return 'no error';
}

async function argumentChecks(contents) {
  const options = 'webContents.print(): Invalid print settings specified.';
  const callback = 'webContents.print(): Invalid optional callback provided.';
  for (const [name, call, message] of [
    ['number options', () => contents.print(5), options],
    ['string options', () => contents.print('A4'), options],
    ['null options', () => contents.print(null), options],
    ['number callback', () => contents.print({}, 5), callback],
    ['object callback', () => contents.print({ silent: true }, {}), callback],
  ]) {
    expect(name, errorOf(call), message);
  }
  expect('nothing printed', controls.takeJobs().length, 0);
}

async function silentJobChecks(contents) {
  controls.setPrinters([
    printer('first', { options: { 'printer-resolution-default': '600x600dpi' } }),
    printer('second'),
  ], 0);
  expect('first printer without a default', await print(contents, {
    silent: true, copies: 2, landscape: true, duplexMode: 'longEdge',
    color: false, collate: false,
    pageRanges: [{ from: 0, to: 0 }, { from: 2, to: 3 }, { from: -1, to: 1 },
      { from: 1 }],
  }), [true, '']);
  const [job] = controls.takeJobs();
  expect('job', [job.printer, job.title, job.options.copies,
    job.options['orientation-requested'], job.options.sides,
    job.options['print-color-mode'], job.options['page-ranges'],
    job.options['multiple-document-handling'], job.options.media,
    job.options['printer-resolution']],
  ['first', 'Three pages', '2', '4', 'two-sided-long-edge', 'monochrome',
    '1-1,3-4', 'separate-documents-uncollated-copies', 'iso_a4_210x297mm',
    '600x600dpi']);
  expect('document', [job.document.toString('latin1', 0, 5),
    pageCount(job.document)], ['%PDF-', 3]);

  // The resolution asked for, else the printer's, else 300 x 300.
  for (const [name, options, resolution] of [
    ['dpi asked', { deviceName: 'first', dpi: { horizontal: 150 } }, '150x72dpi'],
    ['printer without one', { deviceName: 'second' }, '300x300dpi'],
  ]) {
    expect(name, await print(contents, { silent: true, ...options }), [true, '']);
    expect(name, controls.takeJobs().map((j) => j.options['printer-resolution']),
      [resolution]);
  }
  expect('defaults', await print(contents, { silent: true, deviceName: 'second' }),
    [true, '']);
  const [plain] = controls.takeJobs();
  expect('default options', [plain.options.copies, plain.options.sides,
    plain.options['print-color-mode'], plain.options['page-ranges'],
    plain.options['orientation-requested']],
  ['1', 'one-sided', 'color', undefined, '3']);

  controls.setPrinters([printer('first'), printer('second', { isDefault: true })], 0);
  expect('default printer', await print(contents, { silent: true }), [true, '']);
  expect('default printer job', controls.takeJobs().map((j) => j.printer), ['second']);
  controls.setDefaultQueryResult(1);
  expect('failing default query', await print(contents, { silent: true }), [true, '']);
  expect('failing default query job', controls.takeJobs().map((j) => j.printer),
    ['first']);
  controls.setDefaultQueryResult(0);

  controls.setJobResult(1);
  expect('refused job', await print(contents, { silent: true }),
    [false, 'The printer did not take the job']);
  controls.setJobResult(0);
}

async function printerFailureChecks(contents) {
  for (const [name, printers, code, options, reason] of [
    ['invalid name', [printer('first')], 0, { deviceName: 'nowhere' },
      'Invalid deviceName provided'],
    ['no printer', [], 0, {}, 'No printer is available for printing'],
    ['failed enumeration', [], 1, {}, 'Failed to enumerate printers'],
  ]) {
    controls.setPrinters(printers, code);
    expect(name, await print(contents, { silent: true, ...options }), [false, reason]);
  }
  expect('no jobs', controls.takeJobs().length, 0);
}

async function dialogChecks(contents) {
  controls.setPrinters([printer('first'), printer('second')], 0);
  controls.setDialogAnswer('second');
  expect('dialog printer', await print(contents, { copies: 3 }), [true, '']);
  expect('dialog job', controls.takeJobs().map((j) => [j.printer, j.options.copies]),
    [['second', '3']]);
  // Without arguments there is no callback: the job shows the dialog's
  // printer once it arrives.
  contents.print();
  expect('no arguments job', (await nextJobs()).map((j) => j.printer), ['second']);
  // Empty options look no printer up: a failing enumeration does not
  // stop them.
  controls.setPrinters([], 1);
  controls.setDialogAnswer('anywhere');
  expect('empty options', await print(contents, {}), [true, '']);
  expect('empty options job', controls.takeJobs().map((j) => j.printer), ['anywhere']);
  controls.setPrinters([printer('first')], 0);
  controls.setDialogAnswer(null);
  expect('dialog cancelled', await print(contents, {}), [false, 'cancelled']);
  controls.setDialogAnswer(undefined);
  expect('no dialog answer', await print(contents, { landscape: true }),
    [false, 'cancelled']);
  expect('no jobs', controls.takeJobs().length, 0);
}

// A page's own print() goes the same way: the dialog, then its printer.
async function pagePrintChecks(contents) {
  controls.setPrinters([printer('first'), printer('second')], 0);
  controls.setDialogAnswer('second');
  const returned = await contents.mainFrame.runScriptInWindow(
    'typeof print + " " + String(window.print())');
  expect('print returns at once', returned, 'function undefined');
  const [job] = await nextJobs();
  expect('page print job', job && [job.printer, job.options.copies,
    job.document.toString('latin1', 0, 5), pageCount(job.document)],
  ['second', '1', '%PDF-', 3]);
  // A window the page just opened and wrote prints at once, as web code
  // expects.
  contents.once('did-create-window', (event, child) => { popup = child; });
  let popup = null;
  await contents.mainFrame.runScriptInWindow(`{
    const w = window.open('');
    w.document.write('<h1>Print me</h1>'); w.document.close(); w.print(); }`);
  const [written] = await nextJobs();
  expect('opened window print job', written && [written.printer,
    pageCount(written.document)], ['second', 1]);
  if (popup) popup.close();
  controls.setDialogAnswer(undefined);
}

async function closingChecks() {
  controls.setPrinters([printer('first')], 0);
  const window = await openPage();
  const answer = print(window.webContents, { silent: true });
  window.destroy();
  expect('closed at once', await answer, [false, 'closed']);
  expect('no job', controls.takeJobs().length, 0);
}

// Every PDF job is named by a cookie of its own while it runs.
async function cookieChecks(contents) {
  const jobs = [contents.printToPDF({}), contents.printToPDF({})];
  const cookies = controls.jobCookies(contents.id);
  expect('two cookies', [cookies.length, cookies[0] > 0,
    cookies[0] !== cookies[1]], [2, true, true]);
  await Promise.all(jobs);
  expect('cookies after', controls.jobCookies(contents.id), []);
}

async function managerChecks() {
  const window = await openPage();
  const contents = window.webContents;
  controls.removePrintManager(contents.id);
  let message = 'resolved';
  try {
    await contents.printToPDF({});
  } catch (error) {
    message = error.message;
  }
  expect('no manager', message, 'No print manager is attached');
  window.destroy();
}

// A renderer whose PDF region holds less than it claims: the print fails
// as a bad message and the browser goes on.
async function shortRegionChecks() {
  const window = await openPage();
  let message = 'resolved';
  try {
    await window.webContents.printToPDF({});
  } catch (error) {
    message = error.message;
  }
  expect('short region', message, 'Failed to generate PDF: Print job rejected');
  expect('bad message', controls.takeBadMessages(),
    ['The PDF region is shorter than its data']);
  const other = new WebPageWindow({ show: false, width: 400, height: 300 });
  await load(other.webContents, 'three.html');
  expect('browser goes on', other.webContents.getTitle(), 'Three pages');
  window.destroy();
  other.destroy();
}

// The frame printed: the focused one while it has a selection, else the
// main frame.
async function frameChoiceChecks() {
  controls.setPrinters([printer('only')], 0);
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  const contents = window.webContents;
  await load(contents, 'framed.html');
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const printedText = async () => {
    await print(contents, { silent: true });
    const [job] = await nextJobs();
    if (!job) return 'no job';
    const file = path.join(folder, 'framed.pdf');
    fs.writeFileSync(file, job.document);
    return childProcess.execFileSync('pdftotext', [file, '-'],
      { encoding: 'utf8' }).replace(/\s+/g, ' ').trim();
  };
  const box = JSON.parse(await run('JSON.stringify(' +
    'document.querySelector("iframe").getBoundingClientRect())'));
  for (const type of ['mouseDown', 'mouseUp']) {
    contents.sendInputEvent({ type, x: Math.round(box.left + 10),
      y: Math.round(box.top + 10), button: 'left', clickCount: 1 });
  }
  for (let i = 0; i < 100 && !contents.focusedFrame; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const child = contents.mainFrame.frames[0];
  expect('the click focused the iframe',
    contents.focusedFrame && contents.focusedFrame.routingId, child.routingId);
  expect('focused without a selection', await printedText(), 'Outer page text');
  // The renderer tells of the selection before it answers the next script.
  await run('frames[0].getSelection().selectAllChildren(' +
    'frames[0].document.body); 0');
  await run('0');
  expect('focused with a selection', await printedText(), 'Framed words only');
  await run('frames[0].getSelection().removeAllRanges(); 0');
  await run('0');
  expect('the selection gone', await printedText(), 'Outer page text');
  window.destroy();
}

app.whenReady().then(async () => {
  if (process.env.VIREO_TEST_PDF_CLAIMS_MORE) {
    await shortRegionChecks().catch((error) => failures.push(error.stack));
    for (const failure of failures) console.log(`FAILED ${failure}`);
    if (!failures.length) console.log('all checks passed');
    app.exit(failures.length ? 1 : 0);
    return;
  }
  const window = await openPage();
  for (const checks of [argumentChecks, silentJobChecks, printerFailureChecks,
    dialogChecks, pagePrintChecks, cookieChecks]) {
    try {
      await checks(window.webContents);
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  window.destroy();
  for (const checks of [closingChecks, frameChoiceChecks, managerChecks]) {
    try {
      await checks();
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  controls.clearPrinters();
  fs.rmSync(folder, { recursive: true, force: true });
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
