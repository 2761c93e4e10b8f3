// Answers the page's question: the type of each global it names, or what
// a few of them do.
const checks = {
  async fetchSameOrigin() {
    const response = await fetch('data.txt');
    return `${response.status} ${await response.text()}`;
  },
  async fetchHooked() {
    return (await fetch('hooked.txt')).text();
  },
  async fetchFile() {
    try {
      await fetch('file:///etc/hostname');
      return 'fetched';
    } catch (error) {
      return `${error.name}: ${error.message}`;
    }
  },
  async fetchAborted() {
    const controller = new AbortController();
    controller.abort();
    try {
      await fetch('data.txt', { signal: controller.signal });
      return 'fetched';
    } catch (error) {
      return error.name;
    }
  },
  request() {
    return new Promise((resolve) => {
      const request = new XMLHttpRequest();
      const states = [];
      request.onreadystatechange = () => states.push(request.readyState);
      request.onload = () => resolve(`${request.status} ` +
        `${request.responseText} ${request.getResponseHeader('content-type')}` +
        ` ${states.join('')} ${request.responseXML}`);
      request.onerror = () => resolve('error');
      request.open('GET', 'data.txt');
      request.send();
    });
  },
  requestFile() {
    return new Promise((resolve) => {
      const request = new XMLHttpRequest();
      request.onload = () => resolve('loaded');
      request.onerror = (event) => resolve(`${event.type} ${request.status}`);
      request.open('GET', 'file:///etc/hostname');
      request.send();
    });
  },
  socket() {
    return new Promise((resolve) => {
      const log = [];
      const socket = new WebSocket(self.socketUrl);
      socket.binaryType = 'arraybuffer';
      socket.onopen = () => {
        log.push('open');
        socket.send('hi');
        socket.send(new Uint8Array([1, 2]));
      };
      socket.onmessage = (event) => {
        log.push(typeof event.data === 'string' ? event.data
          : [...new Uint8Array(event.data)].join('+'));
        if (log.length === 3) socket.close(1000, 'done');
      };
      socket.onclose = (event) => {
        log.push(`${event.constructor.name} ${event.code} ${event.wasClean}`);
        resolve(log.join(' '));
      };
    });
  },
  importOrder() {
    self.imported = [];
    importScripts('a.js', 'b.js');
    return self.imported.join(',');
  },
  importFailure() {
    self.imported = [];
    try {
      importScripts('a.js', 'missing.js', 'b.js');
      return 'imported';
    } catch (error) {
      return `${error.name} ${error instanceof DOMException} ` +
        self.imported.join(',');
    }
  },
  importThrows() {
    try {
      importScripts('throws.js');
      return 'imported';
    } catch (error) {
      return `${error.name}: ${error.message}`;
    }
  },
  textRoundTrip() {
    const text = 'h\u00e9llo \u2713 \u{1F600}';
    const bytes = new TextEncoder().encode(text);
    return `${bytes.length} ${new TextDecoder().decode(bytes) === text}`;
  },
  structuredClone() {
    const value = { map: new Map([[1, { list: [2, 3] }]]), when: new Date(0) };
    const copy = structuredClone(value);
    return `${copy !== value} ${copy.map.get(1).list.join('+')} ` +
      `${copy.map.get(1) !== value.map.get(1)} ${copy.when.getTime()}`;
  },
  scope() {
    return [self === globalThis, self instanceof EventTarget,
      self instanceof WorkerGlobalScope, location.pathname,
      new URL('x/y?z', location.href).pathname,
      new URLSearchParams('a=1&b=2').get('b'), atob(btoa('ok')),
      /^[0-9a-f-]{36}$/.test(crypto.randomUUID()),
      crypto.getRandomValues(new Uint8Array(4)).length,
      performance.now() >= 0, navigator.onLine].join(' ');
  },
  async microtaskOrder() {
    const order = [];
    queueMicrotask(() => order.push('microtask'));
    order.push('script');
    await new Promise((resolve) => setTimeout(resolve, 0));
    return order.join(',');
  },
  async blobs() {
    const blob = new Blob(['ab', new Uint8Array([99])], { type: 'text/plain' });
    const url = URL.createObjectURL(blob);
    const fetched = await (await fetch(url)).text();
    const read = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.readAsText(new File(['file'], 'f.txt'));
    });
    const form = new FormData();
    form.append('k', 'v');
    return `${fetched} ${read} ${form.get('k')} ${blob.size}`;
  },
  // The page's web crypto, in a secure page's worker.
  async subtle() {
    const hex = (buffer) => [...new Uint8Array(buffer)]
      .map((byte) => byte.toString(16).padStart(2, '0')).join('');
    const digest = await crypto.subtle.digest('SHA-256',
      new TextEncoder().encode('abc'));
    const key = await crypto.subtle.generateKey(
      { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key,
      new TextEncoder().encode('sealed'));
    const opened = new TextDecoder().decode(
      await crypto.subtle.decrypt({ name: 'AES-GCM', iv }, key, sealed));
    let exported;
    try {
      await crypto.subtle.exportKey('raw', key);
      exported = 'exported';
    } catch (error) {
      exported = error.name;
    }
    return [isSecureContext, hex(digest).slice(0, 16), key instanceof CryptoKey,
      key.algorithm.name, opened, exported].join(' ');
  },
  async signals() {
    const timedOut = await new Promise((resolve) => {
      AbortSignal.timeout(5).onabort = (event) =>
        resolve(event.target.reason.name);
    });
    const first = new AbortController();
    const second = new AbortController();
    const any = AbortSignal.any([first.signal, second.signal]);
    second.abort('second');
    let thrown;
    try {
      AbortSignal.abort('given').throwIfAborted();
    } catch (error) {
      thrown = error;
    }
    let range;
    try {
      AbortSignal.timeout(-1);
    } catch (error) {
      range = error.name;
    }
    return [timedOut, any.aborted, any.reason, thrown, range].join(' ');
  },
  async fetchArguments() {
    try {
      await fetch();
      return 'fetched';
    } catch (error) {
      return `${error.name}: ${error.message}`;
    }
  },
  errorEvent() {
    return new Promise((resolve) => {
      self.addEventListener('error', (event) => {
        event.preventDefault();
        resolve(`${event.constructor.name} ${event.message}`);
      }, { once: true });
      setTimeout(() => { throw new Error('boom'); }, 0);
    });
  },
};

self.addEventListener('message', async (event) => {
  if (event.data === 'network') {
    for (const type of ['online', 'offline']) {
      self.addEventListener(type, () =>
        postMessage(`${type} ${navigator.onLine}`));
    }
    postMessage('ready');
    return;
  }
  let question = event.data;
  if (question && question.socketUrl) {
    self.socketUrl = question.socketUrl;
    question = 'socket';
  }
  if (Array.isArray(question)) {
    postMessage(question.map((name) => typeof self[name]));
    return;
  }
  try {
    postMessage(await checks[question]());
  } catch (error) {
    postMessage(`threw ${error.name}: ${error.message}`);
  }
});
