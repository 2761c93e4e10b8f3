onmessage = async () => {
  const response = await fetch('/json');
  const reader = response.body.getReader();
  const { value } = await reader.read();
  const piped = new Response(new Blob(['abc']).stream()
    .pipeThrough(new CompressionStream('gzip'))
    .pipeThrough(new DecompressionStream('gzip')));
  postMessage([typeof ReadableStream, value instanceof Uint8Array,
    await piped.text()].join(' '));
};
