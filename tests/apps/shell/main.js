// The shell module from a main script, over the shell stand-in: what each
// function hands to the shell, on which thread, and what it answers. Drive
// C: is the folder the test maps it to. Prints each failed check and exits
// 1 when any failed.
const { app, shell } = require('vireo');
const fs = require('fs');
const path = require('path');

const controls = process._linkedBinding('shell_test');
const root = process.env.VIREO_WINDOWS_DRIVES.replace(/^C=/, '');
fs.mkdirSync(path.join(root, 'docs'));
fs.mkdirSync(path.join(root, 'links'));
for (const name of ['a.txt', 'noext', 'trash.txt', 'abort.txt']) {
  fs.writeFileSync(path.join(root, 'docs', name), name);
}

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const throws = (fn, type, text) => {
  try { fn(); } catch (e) {
    return e instanceof type && (text === undefined || e.message === text);
  }
  return false;
};
const lastCall = () => controls.calls().at(-1);
const rejection = (promise) => promise.then(() => null, (e) => e);
// Shell work runs in order on one apartment thread, so a later open that
// has answered means an earlier show-in-folder has run.
const barrier = () => shell.openPath('C:\\docs');

async function openPaths() {
  check('names', Object.keys(shell).join() === 'showItemInFolder,openPath,' +
    'openExternal,trashItem,beep,writeShortcutLink,readShortcutLink');
  check('open-folder', await shell.openPath('C:/docs') === '');
  let call = lastCall();
  check('open-folder-call', call.verb === 'explore' &&
    call.className === 'folder' && call.file === 'C:\\docs' &&
    call.directory === 'C:\\docs' && call.inSta && !call.callerThread);
  check('open-file', await shell.openPath('C:\\docs\\a.txt') === '');
  call = lastCall();
  check('open-file-call', call.verb === '' && call.className === '' &&
    call.file === 'C:\\docs\\a.txt' && call.directory === 'C:\\docs' &&
    call.inSta && !call.callerThread);
  for (const missing of ['C:\\docs\\missing.txt', 'C:\\docs\\noext',
    'Q:\\a.txt', 'docs\\a.txt']) {
    check(`open-fails ${missing}`,
      await shell.openPath(missing) === 'Failed to open path');
  }
  controls.setFileTypeAssociated('.TXT', false);
  check('open-unassociated',
    await shell.openPath('C:\\docs\\a.txt') === 'Failed to open path');
  check('open-path-not-path', throws(() => shell.openPath(), TypeError) &&
    throws(() => shell.openPath(5), TypeError));
}

async function openExternals() {
  const url = 'https://x.test/a b"c';
  check('external', await shell.openExternal(url) === undefined);
  let call = lastCall();
  check('external-call', call.file === '"https://x.test/a%20b%22c"' &&
    call.verb === 'open' && call.mask === 0x500 && call.show === 1 &&
    call.size === 112 && call.directory === '' && call.parameters === '' &&
    call.inSta && !call.callerThread);
  await shell.openExternal(url, { workingDirectory: 'C:\\docs',
    logUsage: true, activate: false });
  call = lastCall();
  check('external-options', call.directory === 'C:\\docs' &&
    call.mask === 0x4000500);
  for (const options of [5, 'x', null, { workingDirectory: 5 }]) {
    await shell.openExternal(url, options);
    call = lastCall();
    check(`external-defaults ${options}`, call.mask === 0x500 &&
      call.directory === '');
  }
  const error = await rejection(shell.openExternal('vireo-none:thing'));
  check('external-unhandled', error instanceof Error && error.message ===
    'Failed to open: No application is associated with the specified ' +
    'file for this operation. (0x483)');
  check('external-quote', lastCall().file === '"vireo-none:thing"');
  controls.setUrlSchemeHandled('vireo-none', true);
  check('external-handled',
    await shell.openExternal('vireo-none:thing') === undefined);
  check('external-not-string', throws(() => shell.openExternal(5),
    TypeError) && throws(() => shell.openExternal(), TypeError));
}

async function showInFolder() {
  check('show-result', shell.showItemInFolder('C:/docs/a.txt') === undefined);
  await barrier();
  const select = controls.calls().find(
    (c) => c.call === 'SHOpenFolderAndSelectItems');
  check('show-call', select && select.folder === 'C:\\docs\\' &&
    select.items.join() === 'C:\\docs\\a.txt' && select.flags === 0 &&
    select.inSta && !select.callerThread);
  controls.reset();
  shell.showItemInFolder('C:\\nowhere\\a.txt');
  shell.showItemInFolder('a.txt');
  await barrier();
  check('show-unparsable', controls.calls().every(
    (c) => c.call !== 'SHOpenFolderAndSelectItems'));
  // The failure is only logged; the test reads the log.
  controls.setOpenFolderResult(0x80004005 | 0);
  shell.showItemInFolder('C:\\docs\\a.txt');
  await barrier();
  controls.reset();
  check('show-not-path', throws(() => shell.showItemInFolder(), TypeError));
}

async function trashAndBeep() {
  check('trash', await shell.trashItem('C:\\docs\\trash.txt') === undefined &&
    !fs.existsSync(path.join(root, 'docs', 'trash.txt')) &&
    fs.readFileSync(path.join(root, '$Recycle.Bin', 'trash.txt'), 'utf8') ===
      'trash.txt');
  let error = await rejection(shell.trashItem('C:\\docs\\gone.txt'));
  check('trash-missing', error instanceof Error &&
    error.message === 'Failed to parse path');
  controls.abortNextFileOperation();
  error = await rejection(shell.trashItem('C:\\docs\\abort.txt'));
  check('trash-aborted', error instanceof Error &&
    error.message === 'Operation was aborted' &&
    fs.existsSync(path.join(root, 'docs', 'abort.txt')));
  check('trash-not-path', throws(() => shell.trashItem(), TypeError));

  check('beep', shell.beep() === undefined);
  const call = lastCall();
  check('beep-call', call.call === 'MessageBeep' && call.sound === 0);
}

function shortcuts() {
  const link = 'C:\\links\\full.lnk';
  const clsid = '{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}';
  check('write-full', shell.writeShortcutLink(link, {
    target: 'C:\\docs\\a.txt', cwd: 'C:\\docs', args: '--x "y"',
    description: 'A doc\nwith lines', icon: 'C:\\docs\\i.ico', iconIndex: 2,
    appUserModelId: 'Vireo.Test', toastActivatorClsid: clsid,
  }) === true);
  check('read-full', JSON.stringify(shell.readShortcutLink(link)) ===
    JSON.stringify({ target: 'C:\\docs\\a.txt', cwd: 'C:\\docs',
      args: '--x "y"', description: 'A doc\nwith lines',
      icon: 'C:\\docs\\i.ico', iconIndex: 2, appUserModelId: 'Vireo.Test',
      toastActivatorClsid: clsid }));

  const read = (options, operation) => {
    const file = 'C:\\links\\one.lnk';
    const written = operation === undefined
      ? shell.writeShortcutLink(file, options)
      : shell.writeShortcutLink(file, operation, options);
    return written ? shell.readShortcutLink(file) : null;
  };
  let result = read({ target: 'C:\\t', icon: 'C:\\i.ico' });
  check('icon-without-index', result.icon === '' && result.target === 'C:\\t');
  result = read({ toastActivatorClsid: clsid.slice(1, -1).toLowerCase() },
    '');
  check('clsid-without-braces', result.toastActivatorClsid === clsid);
  for (const bad of ['{0A1B2C3D}', '', '{}', 'not-a-class-id', 7]) {
    result = read({ toastActivatorClsid: bad }, 'create');
    check(`clsid-malformed ${bad}`, result.toastActivatorClsid === '');
  }
  check('bad-values-ignored', read({ target: 5, args: {}, iconIndex: 'x',
    description: null }).target === '');

  check('update-missing', shell.writeShortcutLink('C:\\links\\none.lnk',
    'update', { target: 'C:\\t' }) === false &&
    shell.writeShortcutLink('C:\\links\\none.lnk', 'replace',
      { target: 'C:\\t' }) === false);
  result = read({ description: 'new' }, 'update');
  check('update-merges', result.description === 'new' &&
    result.toastActivatorClsid === '');
  read({ target: 'C:\\t', args: 'kept' });
  result = read({ target: 'C:\\u' }, 'replace');
  check('replace-keeps-args', result.target === 'C:\\u' &&
    result.args === 'kept' && result.description === '');
  check('unknown-operation', throws(() => shell.writeShortcutLink(
    'C:\\links\\x.lnk', 'bogus', {}), TypeError) &&
    !fs.existsSync(path.join(root, 'links', 'x.lnk')));
  check('no-options', throws(() => shell.writeShortcutLink(
    'C:\\links\\x.lnk'), TypeError) && throws(() => shell.writeShortcutLink(
    'C:\\links\\x.lnk', 'create', 5), TypeError));
  check('write-unmapped', shell.writeShortcutLink('Q:\\x.lnk', {}) === false);

  fs.writeFileSync(path.join(root, 'links', 'bare.lnk'),
    'VireoShellLink 1\npath=C:\\docs\npropertyStore=none\n');
  result = shell.readShortcutLink('C:\\links\\bare.lnk');
  check('no-property-store', result.target === 'C:\\docs' &&
    !('toastActivatorClsid' in result) && result.appUserModelId === '');

  fs.writeFileSync(path.join(root, 'links', 'junk.lnk'), 'junk');
  for (const file of ['C:\\links\\missing.lnk', 'C:\\links\\junk.lnk']) {
    let value;
    check(`read-fails ${file}`, throws(() => {
      value = shell.readShortcutLink(file);
    }, Error, 'Failed to read shortcut link') && value === undefined);
  }
  check('read-not-path', throws(() => shell.readShortcutLink(), TypeError));
}

app.whenReady().then(async () => {
  await openPaths();
  controls.reset();
  await openExternals();
  controls.reset();
  await showInFolder();
  await trashAndBeep();
  shortcuts();
}).catch((e) => failures.push(`threw ${e.stack}`)).finally(() => {
  if (failures.length) {
    process.stderr.write(`failed: ${failures.join(' | ')}\n`);
    // Quitting would end with 0 whatever the exit code says.
    process.exit(1);
  }
  app.quit();
});
