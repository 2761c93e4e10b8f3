// Answers on the port the page gave, and gives the page a port of its own.
onmessage = (e) => {
  const [port] = e.ports;
  port.onmessage = (m) => port.postMessage(`${m.data} pong`);
  const channel = new MessageChannel();
  channel.port1.onmessage = (m) => channel.port1.postMessage(`${m.data} back`);
  postMessage(`${e.data} ${e.ports.length}`, [channel.port2]);
};
