// A window whose page talks to the main script through its preload: the
// four kinds of message (one-way and blocking sends from the page, a
// request with an answer, a message from the main script), a port pair
// whose one end goes to the page, and the page's loading events. Then the
// page's developer tools open, and their console shows the page's lines and
// what it evaluates there.
const path = require('path');
const { app, ipc, createMessageChannel, WebPageWindow } = require('vireo');

// Opens the tools, types an expression into their console as a user would
// and prints the console's lines once the page's own line and the answer
// are there.
async function useTheTools(contents) {
  const opened = new Promise((resolve) => {
    contents.once('devtools-opened', resolve);
  });
  contents.openDevTools();
  await opened;
  await contents.mainFrame.runScriptInWindow(
    'console.log("a line from the page"); 1');
  const lines = await contents.devToolsWebContents.mainFrame.runScriptInWindow(`
    new Promise((resolve) => {
      const prompt = document.getElementById('prompt');
      prompt.value = 'document.title';
      prompt.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
      const log = document.getElementById('log');
      const done = () => log.querySelector('.log') && log.querySelector('.result');
      const wait = () => done()
        ? resolve([...log.children].map((line) => line.className + ': ' + line.textContent))
        : setTimeout(wait, 10);
      wait();
    })`);
  for (const line of lines) console.log(`tools ${line}`);
  contents.closeDevTools();
}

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
      await useTheTools(contents);
      window.destroy();
      app.quit();
    });
    port1.start();
    contents.mainFrame.postMessage('port', null, [port2]);
    port1.postMessage(21);
  });

  contents.loadPage('file://' + path.join(__dirname, 'index.html'), {});
});
