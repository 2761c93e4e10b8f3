onmessage = (e) => {
  const bytes = new Uint8Array([1, 2, 3]).buffer;
  postMessage({ text: `${e.data.text} pong ${e.data.bytes.byteLength}`, bytes },
    { transfer: [bytes] });
};
