// A window whose page talks to the main script through its preload: the
// four kinds of message (one-way and blocking sends from the page, a
// request with an answer, a message from the main script), a port pair
// whose one end goes to the page, and the page's loading events.
const path = require('path');
const { app, ipc, createMessageChannel, WebPageWindow } = require('vireo');

app.whenReady().then(() => {
  const window = new WebPageWindow({
    webPreferences: {
      preload: path.join(__dirname, 'preload.js'),
      contextIsolation: true,
      sandbox: false,
    },
  });
  const contents = window.webContents;
  // The page's events and messages come over pipes of their own: the
  // window goes once the last of them has come.
  const stopped = new Promise((resolve) => {
    contents.once('did-stop-loading', resolve);
  });
  let heard = null;
  const pageHeard = new Promise((resolve) => { heard = resolve; });
  for (const name of ['did-start-loading', 'dom-ready', 'did-finish-load',
                      'did-stop-loading']) {
    contents.on(name, () => console.log(`event: ${name}`));
  }

  ipc.on('log', (event, text) => {
    console.log(text);
    if (text.startsWith('the page heard')) heard();
  });
  ipc.on('add', (event, a, b) => {
    event.returnValue = a + b;
  });
  ipc.handle('ask', (event, question) => `no clock here (${question})`);
  ipc.on('ready', (event, { sum, answer }) => {
    console.log(`2 + 3 = ${sum}; the main script answered "${answer}"`);
    // A message to the page's frame, then a port the page answers on.
    contents.mainFrame.send('from-main', 'hello from the main script');
    const { port1, port2 } = createMessageChannel();
    port1.on('message', async (message) => {
      console.log(`the page doubled 21: ${message.data}`);
      await Promise.all([stopped, pageHeard]);
      window.destroy();
      app.quit();
    });
    port1.start();
    contents.mainFrame.postMessage('port', null, [port2]);
    port1.postMessage(21);
  });

  contents.loadPage('file://' + path.join(__dirname, 'index.html'), {});
});
