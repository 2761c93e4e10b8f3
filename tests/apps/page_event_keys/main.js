// The session events a page's sends become: one line per event, in
// arrival order, with the event object's keys in order, whether `in` finds
// the internal flag, and whether the hidden flag is set. Exits 0 after the
// page's last send; "FAILED <why>" and 1 otherwise.
const path = require('path');
const { app, ipc, session, WebPageWindow } = require('vireo');
const { getHiddenValue } = process._linkedBinding('script_utilities');

function fail(why) {
  console.log(`FAILED ${why}`);
  process.exit(1);
}
setTimeout(() => fail('the page did not finish'), 20000).unref();

app.whenReady().then(() => {
  const events = ['page-message', 'page-invoke', 'page-message-sync',
    'page-ports'];
  const pageSession = session.fromPartition('');
  for (const name of events) {
    // Ahead of the runtime's own listeners, which take the answer key.
    pageSession.prependListener(name, (event, channel) => {
      console.log(`${name} ${channel} ${Object.keys(event).join(',')} ` +
          `${'internal' in event} ${getHiddenValue(event, 'internal') === true}`);
      if (channel === 'four') app.quit();
    });
  }
  ipc.handle('two', () => 2);
  ipc.on('three', (event) => { event.returnValue = 3; });
  const window = new WebPageWindow({
    webPreferences: { nodeIntegration: true, contextIsolation: false },
  });
  window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'sends.html'), {});
});
