// What the main script asks of the page's streams: each check answers a
// string (or throws, which the main script prints).
const text = (stream) => new Response(stream).text();
const errorName = async (make) => {
  try {
    await make();
    return 'no error';
  } catch (error) {
    return error.name;
  }
};
const chunksOf = async (stream) => {
  const out = [];
  for await (const chunk of stream) out.push(chunk);
  return out;
};
const b64 = (bytes) => btoa(String.fromCharCode(...bytes));
const unb64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const compress = async (bytes, format) => new Uint8Array(
  await new Response(new Blob([bytes]).stream()
    .pipeThrough(new CompressionStream(format))).arrayBuffer());
const decompress = async (bytes, format) => new Uint8Array(
  await new Response(new Blob([bytes]).stream()
    .pipeThrough(new DecompressionStream(format))).arrayBuffer());

const checks = {
  globals: () => ['ReadableStream', 'WritableStream', 'TransformStream',
    'ReadableStreamDefaultReader', 'ReadableStreamBYOBReader',
    'ByteLengthQueuingStrategy', 'CountQueuingStrategy', 'CompressionStream',
    'DecompressionStream', 'TextEncoderStream', 'TextDecoderStream']
    .map((name) => typeof self[name]).join(' '),
  reader: async () => {
    const stream = new ReadableStream({
      start(c) { c.enqueue('a'); c.enqueue('b'); c.close(); },
    });
    const reader = stream.getReader();
    const seen = [stream.locked];
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      seen.push(value);
    }
    return seen.join(' ');
  },
  byob: async () => {
    const stream = new ReadableStream({
      type: 'bytes',
      pull(c) {
        const view = c.byobRequest.view;
        view[0] = 7;
        view[1] = 9;
        c.byobRequest.respond(2);
        c.close();
      },
    });
    const reader = stream.getReader({ mode: 'byob' });
    const { value } = await reader.read(new Uint8Array(4));
    return `${value.constructor.name} ${[...value].join(',')}`;
  },
  tee: async () => {
    const [a, b] = new Blob(['tee']).stream().tee();
    return `${await text(a)} ${await text(b)}`;
  },
  pipes: async () => {
    const seen = [];
    await new ReadableStream({
      start(c) { c.enqueue('x'); c.enqueue('y'); c.close(); },
    }).pipeThrough(new TransformStream({
      transform(chunk, c) { c.enqueue(chunk.toUpperCase()); },
    })).pipeTo(new WritableStream({ write(chunk) { seen.push(chunk); } }));
    return seen.join('');
  },
  iterate: async () => (await chunksOf(ReadableStream.from(['p', 'q'])))
    .join(''),
  strategies: () => [new CountQueuingStrategy({ highWaterMark: 3 })
    .highWaterMark, new ByteLengthQueuingStrategy({ highWaterMark: 8 })
    .size(new Uint8Array(5))].join(' '),
  responseBody: async () => {
    const response = new Response('abc');
    const isStream = response.body instanceof ReadableStream;
    const before = response.bodyUsed;
    const { value } = await response.body.getReader().read();
    return [isStream, before, response.bodyUsed, value.constructor.name,
      new TextDecoder().decode(value),
      await errorName(() => response.text()),
      new Response(null).body === null].join(' ');
  },
  lockedBody: async () => {
    const response = new Response('abc');
    response.body.getReader();
    return [await errorName(() => response.text()),
      await errorName(async () => response.clone()),
      await errorName(async () => new Response(response.body))].join(' ');
  },
  streamResponse: async () => {
    const response = new Response(ReadableStream.from(
      [new TextEncoder().encode('st'), new TextEncoder().encode('ream')]));
    const copy = response.clone();
    return `${await response.text()} ${await copy.text()} ` +
      `${await errorName(() => new Response(ReadableStream.from(['no']))
        .text())}`;
  },
  blobStream: async () => {
    const big = new Uint8Array(200000).fill(65);
    const chunks = await chunksOf(new Blob([big]).stream());
    return `${chunks.length} ${chunks.every((c) => c instanceof Uint8Array)}` +
      ` ${chunks.reduce((n, c) => n + c.length, 0)}`;
  },
  textStreams: async () => {
    // A two-byte letter and a surrogate pair, each split across chunks.
    const bytes = new TextEncoder().encode('é😀');
    const decoded = await chunksOf(ReadableStream.from(
      [bytes.slice(0, 1), bytes.slice(1, 3), bytes.slice(3)])
      .pipeThrough(new TextDecoderStream()));
    const encoded = await new Response(ReadableStream.from(['\ud83d', '\ude00'])
      .pipeThrough(new TextEncoderStream())).arrayBuffer();
    const decoder = new TextDecoderStream('utf-16le', { fatal: true });
    return [decoded.join(''), [...new Uint8Array(encoded)].join(','),
      decoder.encoding, decoder.fatal,
      await errorName(async () => new TextDecoderStream('nope'))].join(' ');
  },
  // The page's compressed bytes, for the main script's zlib to open.
  compressed: async (plain) => {
    const bytes = new TextEncoder().encode(plain);
    const out = {};
    for (const format of ['gzip', 'deflate', 'deflate-raw']) {
      out[format] = b64(await compress(bytes, format));
    }
    return JSON.stringify(out);
  },
  // The main script's compressed bytes, served by its server.
  decompressed: async (plain) => {
    const out = [];
    for (const format of ['gzip', 'deflate', 'deflate-raw']) {
      const response = await fetch(`/z/${format}`);
      out.push(await text(response.body
        .pipeThrough(new DecompressionStream(format))) === plain);
    }
    return out.join(' ');
  },
  compressionErrors: async () => {
    const gzip = await compress(new TextEncoder().encode('hello'), 'gzip');
    const junk = new Uint8Array([...gzip, 1, 2, 3]);
    return [
      await errorName(async () => new CompressionStream('brotli')),
      await errorName(async () => new DecompressionStream()),
      await errorName(() => decompress(new Uint8Array([1, 2, 3, 4]), 'gzip')),
      await errorName(() => decompress(gzip.slice(0, 10), 'gzip')),
      await errorName(() => decompress(junk, 'gzip')),
      await errorName(async () => {
        const writer = new CompressionStream('gzip').writable.getWriter();
        await writer.write('not bytes');
      }),
    ].join(' ');
  },
  // A small answer that opens to 64 MiB: each read gives at most 64 KiB.
  bomb: async () => {
    const response = await fetch('/bomb');
    const reader = response.body
      .pipeThrough(new DecompressionStream('gzip')).getReader();
    const sizes = [];
    for (let i = 0; i < 3; ++i) sizes.push((await reader.read()).value.length);
    await reader.cancel();
    return sizes.join(' ');
  },
  // The first chunk is read while the server still holds the rest back;
  // the page then lets it go on.
  incremental: async () => {
    const response = await fetch('/chunks');
    const reader = response.body.getReader();
    const first = new TextDecoder().decode((await reader.read()).value);
    await fetch('/release');
    let rest = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      rest += new TextDecoder().decode(value);
    }
    return `${first}|${rest}|${response.bodyUsed}`;
  },
  methods: async () => {
    const json = await (await fetch('/json')).json();
    const blob = await (await fetch('/json')).blob();
    const buffer = await (await fetch('/json')).arrayBuffer();
    const response = await fetch('/json');
    const copy = response.clone();
    const both = `${(await response.text()).length},${(await copy.text())
      .length}`;
    return [json.n, blob.size, blob.type, buffer.byteLength, both,
      await errorName(() => response.text())].join(' ');
  },
  abort: async () => {
    const controller = new AbortController();
    const response = await fetch('/hang?abort', { signal: controller.signal });
    const reader = response.body.getReader();
    const first = new TextDecoder().decode((await reader.read()).value);
    controller.abort();
    return `${first} ${await errorName(() => reader.read())}`;
  },
  cancel: async () => {
    const response = await fetch('/hang?cancel');
    const reader = response.body.getReader();
    const first = new TextDecoder().decode((await reader.read()).value);
    await reader.cancel();
    return `${first} ${(await reader.read()).done}`;
  },
  upload: async () => {
    const body = ReadableStream.from(['up', 'load'])
      .pipeThrough(new TextEncoderStream());
    const response = await fetch('/echo', { method: 'POST', body,
      duplex: 'half' });
    return `${await response.text()} ${await errorName(async () => new Request(
      '/echo', { method: 'POST', body: ReadableStream.from([]) }))}`;
  },
  // A load failing before its head rejects the fetch; one failing midway
  // errors the body.
  failures: async () => {
    const response = await fetch('/hang?broken');
    const reader = response.body.getReader();
    await reader.read();
    await fetch('/break?broken');
    return `${await errorName(() => fetch('http://127.0.0.1:1/'))} ` +
      `${await errorName(() => reader.read())}`;
  },
  // A page that stops reading stops the server: far less than the 64 MiB
  // answer leaves it (the connection's buffers hold a few MiB; under load
  // the pause can come late and let about half of it through).
  backpressure: async () => {
    const response = await fetch('/big');
    const reader = response.body.getReader();
    await reader.read();
    const sent = Number(await (await fetch('/flushed')).text());
    await reader.cancel();
    return sent < 48 * 1024 * 1024 ? 'held back' : `sent ${sent}`;
  },
  // The same reads in a dedicated worker.
  inWorker: (name) => new Promise((resolve) => {
    const worker = new Worker('worker_checks.js');
    worker.onmessage = (event) => {
      resolve(event.data);
      worker.terminate();
    };
    worker.postMessage(name);
  }),
  worker: () => new Promise((resolve) => {
    const worker = new Worker('worker.js');
    worker.onmessage = (event) => {
      resolve(event.data);
      worker.terminate();
    };
    worker.postMessage('go');
  }),
};

function ask(name, ...args) {
  return Promise.resolve().then(() => checks[name](...args))
    .catch((error) => `threw ${error && error.name}: ${error && error.message}`);
}
