// A page served by the application's own "app:" scheme: its document,
// stylesheet, script and data come from the folder page/ through a file
// handler. The page asks the main script for its items and to add one
// through the preload's bridge (invoke and handle, one of them refused),
// then reports what it shows, and the application quits.
const fs = require('fs');
const path = require('path');
const { app, ipc, protocol, session, WebPageWindow } = require('vireo');

// Before ready: "app:" parses like a web address (so relative URLs work),
// counts as secure and may be fetched by its pages.
protocol.registerSchemesAsPrivileged([
  { scheme: 'app', privileges: { standard: true, secure: true,
    supportFetchAPI: true, corsEnabled: true } },
]);

const items = ['tea', 'bread'];

// The main script's side of the bridge: each handler's result (or what it
// throws) is the answer to the page's call.
ipc.handle('items:list', () => [...items]);
ipc.handle('items:add', (event, name) => {
  if (typeof name !== 'string' || name === '') {
    throw new Error('an item needs a name');
  }
  items.push(name);
  return items.length;
});

app.whenReady().then(() => {
  // app://catalog/<file> answers the file of that name in page/; anything
  // outside it is not found.
  const root = path.join(__dirname, 'page');
  session.fromPartition('').protocol.registerFileProtocol('app',
    (request, answer) => {
      const file = path.join(root, new URL(request.url).pathname);
      if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
        answer({ error: -6 });  // not found
        return;
      }
      answer({ path: file });
    });

  const window = new WebPageWindow({
    title: 'Catalog',
    webPreferences: { preload: path.join(__dirname, 'preload.js') },
  });
  // The page's last word: what it did, or what went wrong.
  ipc.on('report', (event, { lines, error }) => {
    if (error) {
      console.error(`the page failed: ${error}`);
      process.exitCode = 1;
    } else {
      for (const line of lines) console.log(line);
    }
    window.destroy();
    app.quit();
  });
  window.webContents.loadPage('app://catalog/index.html', {});
});
