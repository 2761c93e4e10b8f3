// The printer list from a main script, with the print backend's control.
// Prints each failed check and exits 1 when any failed.
const { app, printing } = require('vireo');
const controls = process._linkedBinding('printing_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };

app.whenReady().then(async () => {
  // The machine's own answer first: a list, never a rejection.
  const machine = await printing.getPrinterListAsync('ignored', 5);
  check('machine-answer', Array.isArray(machine));

  controls.setPrinters([
    { name: 'office', displayName: 'Office', description: 'Laser 9000',
      options: { 'printer-location': 'hall', copies: '1' } },
    { name: 'plain', displayName: 'plain', description: '', options: {} },
  ], 0);
  const first = printing.getPrinterListAsync();
  const second = printing.getPrinterListAsync();
  check('two-promises', first !== second);
  const [a, b] = await Promise.all([first, second]);
  check('independent-arrays', a !== b && a.length === 2 && b.length === 2);
  check('key-lengths', JSON.stringify(Object.keys(a[0]).map((k) => k.length)) ===
    '[4,11,11,7]');
  check('fields', a[0].name === 'office' && a[0].displayName === 'Office' &&
    a[0].description === 'Laser 9000' && a[0].options['printer-location'] === 'hall' &&
    a[0].options.copies === '1');
  check('no-options', JSON.stringify(a[1].options) === '{}');

  // A failure resolves with what the backend left.
  controls.setPrinters([{ name: 'left', displayName: 'left', description: '',
    options: {} }], 1);
  const partial = await printing.getPrinterListAsync();
  check('failure-resolves', partial.length === 1 && partial[0].name === 'left');
  controls.setPrinters([], 1);
  check('failure-empty', (await printing.getPrinterListAsync()).length === 0);
  controls.clearPrinters();

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
