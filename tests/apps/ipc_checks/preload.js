// The preload of the checks' pages, sandboxed or not: it reports what the
// main script sends, makes requests and blocking sends when asked and
// reports how they ended, and reports what its own send of a function
// throws.
const { ipc } = require('vireo');

ipc.on('early', (event, number) => ipc.send('heard', number));

const settle = (promise) => promise.then(
    (value) => ({ value }),
    (error) => ({ error: error instanceof Error, name: error.name,
      message: error.message }));
ipc.on('invoke', async () => {
  const requests = [
    ipc.invoke('ping', 1), ipc.invoke('fails'), ipc.invoke('rejects'),
    ipc.invoke('throws-text'), ipc.invoke('nobody'),
  ];
  ipc.send('invoked', await Promise.all(requests.map(settle)));
});

ipc.on('send-sync', () => {
  const outcome = (send) => {
    try {
      return { value: send() };
    } catch (error) {
      return { error: error instanceof Error, name: error.name,
        message: error.message };
    }
  };
  ipc.send('sent-sync', [
    outcome(() => ipc.sendSync('doubles', 2)),
    outcome(() => ipc.sendSync('breaks')),
    outcome(() => ipc.sendSync('nobody')),
  ]);
});

ipc.on('clone', () => {
  try {
    ipc.send('cloned', () => 1);
    ipc.send('clone-error', null);
  } catch (error) {
    ipc.send('clone-error', { name: error.name, message: error.message });
  }
});
