// The request caches of the document's origin, as `caches`. Entries are
// kept by the browser: each one's description (the request's method, URL
// and headers, the response's status, headers, type and URL) as JSON and
// its body whole. Runs once in each world, over that world's Request and
// Response; a world that is no secure context gets none of it.
(function(natives) {
  'use strict';
  const global = globalThis;
  const { Request, Response, Headers, URL, DOMException, JSON } = global;
  const fetch = global.fetch;
  if (typeof Request !== 'function' || typeof Response !== 'function') return;
  // Only a secure context (https, a loopback host, a file, a secure
  // scheme) keeps request caches.
  if (global.isSecureContext === false) return;
  const Op = {
    keys: 0, has: 1, open: 2, delete: 3, entries: 4, body: 5, put: 6,
    remove: 7,
  };
  const token = Symbol('cache');
  const names = new WeakMap();  // Cache -> its name
  const nullBody = new Set([101, 103, 204, 205, 304]);

  function ask(op, cache, text, bodies) {
    const answer = natives.call(op, cache, text ?? '', bodies);
    if (answer === null) {
      throw new DOMException(
        'Cache storage is disabled for this document.', 'SecurityError');
    }
    return answer;
  }
  function requestOf(input, what) {
    if (input instanceof Request) return input;
    if (input === undefined && what) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        '1 argument required, but only 0 present.');
    }
    return new Request(String(input));
  }
  function withoutFragment(url, ignoreSearch) {
    const parsed = new URL(url);
    parsed.hash = '';
    if (ignoreSearch) parsed.search = '';
    return parsed.href;
  }
  function isHttp(url) {
    const scheme = new URL(url).protocol;
    return scheme === 'http:' || scheme === 'https:';
  }
  function headerOf(pairs, name) {
    const lower = name.toLowerCase();
    const values = pairs.filter(([key]) => key.toLowerCase() === lower)
      .map(([, value]) => value);
    return values.length ? values.join(', ') : null;
  }
  function varyNames(pairs) {
    const vary = headerOf(pairs, 'vary');
    return vary === null ? [] :
      vary.split(',').map((name) => name.trim()).filter(Boolean);
  }
  function describe(request, response) {
    return JSON.stringify({
      method: request.method,
      url: request.url,
      headers: [...request.headers],
      status: response.status,
      statusText: response.statusText,
      responseHeaders: [...response.headers],
      type: response.type,
      responseUrl: response.url,
    });
  }
  function entries(name) {
    const answer = ask(Op.entries, name);
    const list = [];
    for (let i = 0; i + 1 < answer.items.length; i += 2) {
      list.push({ id: answer.items[i], ...JSON.parse(answer.items[i + 1]) });
    }
    return list;
  }
  // The entries that answer `request` (all of them without one).
  function query(name, request, options) {
    const all = entries(name);
    if (request === undefined) return all;
    const ignoreSearch = !!(options && options.ignoreSearch);
    const ignoreMethod = !!(options && options.ignoreMethod);
    const ignoreVary = !!(options && options.ignoreVary);
    if (!ignoreMethod && request.method !== 'GET') return [];
    const url = withoutFragment(request.url, ignoreSearch);
    const asked = [...request.headers];
    return all.filter((entry) => {
      if (withoutFragment(entry.url, ignoreSearch) !== url) return false;
      if (ignoreVary) return true;
      for (const header of varyNames(entry.responseHeaders)) {
        if (header === '*' ||
            headerOf(entry.headers, header) !== headerOf(asked, header)) {
          return false;
        }
      }
      return true;
    });
  }
  function responseOf(name, entry) {
    const answer = ask(Op.body, name, entry.id);
    const body = nullBody.has(entry.status) || !answer.ok ? null : answer.body;
    const response = new Response(body, {
      status: entry.status,
      statusText: entry.statusText,
      headers: new Headers(entry.responseHeaders),
    });
    Object.defineProperty(response, 'url', {
      value: entry.responseUrl || entry.url, configurable: true,
    });
    return response;
  }
  function requestFrom(entry) {
    const request = new Request(entry.url, { method: entry.method });
    for (const [key, value] of entry.headers) {
      try { request.headers.append(key, value); } catch {}
    }
    return request;
  }
  function checkResponse(response, what) {
    if (!(response instanceof Response)) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        "parameter 2 is not of type 'Response'.");
    }
    if (response.status === 206) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        'Partial response (status code 206) is unsupported');
    }
    if (varyNames([...response.headers]).includes('*')) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        "Vary header contains *");
    }
    if (response.bodyUsed) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        'Response body is already used');
    }
  }
  function checkRequest(request, what) {
    if (!isHttp(request.url)) {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        `Request scheme '${new URL(request.url).protocol.slice(0, -1)}' ` +
        'is unsupported');
    }
    if (request.method !== 'GET') {
      throw new TypeError(`Failed to execute '${what}' on 'Cache': ` +
        `Request method '${request.method}' is unsupported`);
    }
  }
  // Stores the pairs in one step, in place of what answered their requests.
  async function store(name, pairs) {
    const removed = new Set();
    for (const [request] of pairs) {
      for (const entry of query(name, request)) removed.add(entry.id);
    }
    const texts = [[...removed]];
    const bodies = [];
    for (const [request, response] of pairs) {
      texts.push(describe(request, response));
      bodies.push(nullBody.has(response.status) ? new ArrayBuffer(0) :
        await response.arrayBuffer());
    }
    if (!ask(Op.put, name, texts, bodies).ok) {
      throw new DOMException('The cache was deleted.', 'InvalidStateError');
    }
  }
  function own(cache) {
    if (!names.has(cache)) throw new TypeError('Illegal invocation');
    return names.get(cache);
  }

  class Cache {
    constructor(key, name) {
      if (key !== token) throw new TypeError('Illegal constructor');
      names.set(this, name);
    }
    async match(request, options) {
      const name = own(this);
      const found = query(name, requestOf(request, 'match'), options);
      return found.length ? responseOf(name, found[0]) : undefined;
    }
    async matchAll(request, options) {
      const name = own(this);
      return query(name, request === undefined ? undefined :
        requestOf(request), options).map((entry) => responseOf(name, entry));
    }
    async add(request) {
      own(this);
      return this.addAll([request]);
    }
    async addAll(requests) {
      const name = own(this);
      const list = [...requests].map((item) => requestOf(item));
      for (const request of list) checkRequest(request, 'addAll');
      const load = fetch || global.fetch;
      if (typeof load !== 'function') {
        throw new TypeError("Failed to execute 'addAll' on 'Cache': " +
          'fetch is not available here');
      }
      const responses = await Promise.all(list.map((item) => load(item)));
      responses.forEach((response) => {
        if (!response.ok) {
          throw new TypeError("Failed to execute 'addAll' on 'Cache': " +
            'Request failed');
        }
        checkResponse(response, 'addAll');
      });
      await store(name, list.map((request, i) => [request, responses[i]]));
    }
    async put(request, response) {
      const name = own(this);
      const asked = requestOf(request, 'put');
      checkRequest(asked, 'put');
      checkResponse(response, 'put');
      await store(name, [[asked, response]]);
    }
    async delete(request, options) {
      const name = own(this);
      const ids = query(name, requestOf(request, 'delete'), options)
        .map((entry) => entry.id);
      return ids.length > 0 && ask(Op.remove, name, ids).ok;
    }
    async keys(request, options) {
      const name = own(this);
      return query(name, request === undefined ? undefined :
        requestOf(request), options).map(requestFrom);
    }
  }

  class CacheStorage {
    constructor(key) {
      if (key !== token) throw new TypeError('Illegal constructor');
    }
    async open(name) {
      const text = String(name);
      ask(Op.open, text);
      return new Cache(token, text);
    }
    async has(name) {
      return ask(Op.has, String(name)).ok;
    }
    async delete(name) {
      return ask(Op.delete, String(name)).ok;
    }
    async keys() {
      return ask(Op.keys, '').items;
    }
    async match(request, options) {
      const asked = requestOf(request);
      const chosen = options && options.cacheName !== undefined ?
        [String(options.cacheName)] : ask(Op.keys, '').items;
      for (const name of chosen) {
        if (!ask(Op.has, name).ok) continue;
        const found = query(name, asked, options);
        if (found.length) return responseOf(name, found[0]);
      }
      return undefined;
    }
  }

  for (const [Class, tag] of [[Cache, 'Cache'], [CacheStorage, 'CacheStorage']]) {
    Object.defineProperty(Class.prototype, Symbol.toStringTag,
      { value: tag, configurable: true });
    Object.defineProperty(global, tag,
      { value: Class, writable: true, configurable: true });
  }
  const caches = new CacheStorage(token);
  Object.defineProperty(global, 'caches', {
    get() { return caches; }, configurable: true, enumerable: true,
  });
})
