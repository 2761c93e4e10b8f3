// The worker of the application's file pages: it counts their
// connections and reads a file beside it.
let count = 0;
onconnect = async (event) => {
  const [port] = event.ports;
  const text = await (await fetch('file.html')).text();
  port.postMessage([++count, text.includes('a file page')]);
};
