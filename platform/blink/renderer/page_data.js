// The text and data globals of one world of a page. Runs once in each
// world's own context, as a function of the host's natives and of the
// frame's fetch loader (undefined for a world without fetch), so that
// every world has its own classes and prototypes. Answers the helpers
// other globals of the world read request bodies with.
(function (natives, load) {
  'use strict';
  const global = globalThis;
  const {
    parseUrl, setUrl, resolve, encode, decode, random, uuid,
    registerBlob, revokeBlob, lookupBlob, scopeName, formAssociatedEntries,
    streams: makeStreams, zlib, zlibPush, zlibPull,
  } = natives;
  const schedule = global.setTimeout;

  // The world's DOMException, read when first needed (interface objects
  // are made on first read).
  let DOMExceptionClass = null;
  const domException = (message, name) =>
    new (DOMExceptionClass ??= global.DOMException)(message, name);

  const argumentsError = (where, required, given) => new TypeError(
    `Failed to ${where}: ${required} argument${required > 1 ? 's' : ''} ` +
    `required, but only ${given} present.`);

  // Puts `value` on the global as the web's interfaces are: writable,
  // configurable, not enumerable.
  function expose(name, value) {
    Object.defineProperty(global, name,
      { value, writable: true, configurable: true, enumerable: false });
  }

  // Puts a global made on first read (classes over interface objects
  // that other worlds' start need not pay for).
  function exposeLazily(name, make) {
    Object.defineProperty(global, name, {
      get() {
        const value = make();
        expose(name, value);
        return value;
      },
      set(value) { expose(name, value); },
      configurable: true,
      enumerable: false,
    });
  }

  function nameClass(Class, tag) {
    Object.defineProperty(Class.prototype, Symbol.toStringTag,
      { value: tag, configurable: true });
  }

  // --- Streams ----------------------------------------------------------

  // The world's stream classes, made on first use: most pages never
  // touch a stream, and the library is a large script.
  let streamClasses = null;
  const streamsOf = () => (streamClasses ??= makeStreams()({
    scope: {
      get DOMException() { return global.DOMException; },
      get queueMicrotask() { return global.queueMicrotask; },
      get structuredClone() { return global.structuredClone; },
    },
    zlib, zlibPush, zlibPull, TextEncoder, TextDecoder,
  }));
  const kStreamNames = ['ReadableStream', 'ReadableStreamDefaultReader',
    'ReadableStreamBYOBReader', 'ReadableStreamBYOBRequest',
    'ReadableStreamDefaultController', 'ReadableByteStreamController',
    'WritableStream', 'WritableStreamDefaultWriter',
    'WritableStreamDefaultController', 'TransformStream',
    'TransformStreamDefaultController', 'ByteLengthQueuingStrategy',
    'CountQueuingStrategy', 'CompressionStream', 'DecompressionStream',
    'TextEncoderStream', 'TextDecoderStream'];
  // The most bytes one read of a blob's stream gives.
  const kStreamPiece = 65536;
  const isStream = (value) => streamClasses !== null &&
    value instanceof streamClasses.ReadableStream;
  // A foreign stream (Node's, in a world with Node): read through its own
  // reader.
  const isForeignStream = (value) => value !== null &&
    typeof value === 'object' && !isStream(value) &&
    typeof value.getReader === 'function' && typeof value.locked === 'boolean';

  // This world's byte stream of a foreign stream's chunks (copied).
  function ownStream(foreign) {
    let reader = null;
    return new (streamsOf().ReadableStream)({
      type: 'bytes',
      async pull(controller) {
        reader ??= foreign.getReader();
        for (;;) {
          const { value, done } = await reader.read();
          if (done) {
            controller.close();
            if (controller.byobRequest) controller.byobRequest.respond(0);
            return;
          }
          const bytes = bytesOf(value);
          if (!bytes) {
            throw new TypeError('Failed to read the body: a chunk is not ' +
              'a Uint8Array.');
          }
          if (bytes.length) {
            controller.enqueue(bytes.slice());
            return;
          }
        }
      },
      cancel(reason) {
        return reader ? reader.cancel(reason) : foreign.cancel(reason);
      },
    });
  }

  // A byte stream of `bytes` (a promise of them, read on the first pull),
  // given in pieces.
  function bytesStream(read) {
    let bytes = null;
    let at = 0;
    return new (streamsOf().ReadableStream)({
      type: 'bytes',
      async pull(controller) {
        bytes ??= await read();
        if (at < bytes.length) {
          const end = Math.min(at + kStreamPiece, bytes.length);
          controller.enqueue(bytes.slice(at, end));
          at = end;
        }
        if (at >= bytes.length) {
          controller.close();
          if (controller.byobRequest) controller.byobRequest.respond(0);
        }
      },
    });
  }

  // Every chunk of a stream of bytes, joined.
  async function readAll(stream) {
    const reader = stream.getReader();
    const chunks = [];
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      const bytes = bytesOf(value);
      if (!bytes) {
        const error = new TypeError('Failed to read the body: a chunk is ' +
          'not a Uint8Array.');
        reader.cancel(error).catch(() => {});
        throw error;
      }
      chunks.push(bytes.slice());
    }
    return concatBytes(chunks);
  }

  // --- Text -------------------------------------------------------------

  const isView = ArrayBuffer.isView;
  // The bytes of a BufferSource as a Uint8Array over the same memory.
  function bytesOf(source) {
    if (isView(source)) {
      return new Uint8Array(source.buffer, source.byteOffset,
        source.byteLength);
    }
    if (source instanceof ArrayBuffer ||
        (typeof SharedArrayBuffer === 'function' &&
         source instanceof SharedArrayBuffer)) {
      return new Uint8Array(source);
    }
    return null;
  }

  function concatBytes(chunks) {
    let length = 0;
    for (const chunk of chunks) length += chunk.length;
    const out = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  class TextEncoder {
    get encoding() { return 'utf-8'; }
    encode(input = '') { return encode(String(input)); }
    encodeInto(source, destination) {
      if (!(destination instanceof Uint8Array)) {
        throw new TypeError("Failed to execute 'encodeInto' on " +
          "'TextEncoder': parameter 2 is not of type 'Uint8Array'.");
      }
      const text = String(source);
      let read = 0;
      let written = 0;
      const room = destination.length;
      for (let i = 0; i < text.length; i++) {
        let c = text.charCodeAt(i);
        let units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length) {
          const next = text.charCodeAt(i + 1);
          if (next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            units = 2;
          }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        const size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (written + size > room) break;
        if (size === 1) {
          destination[written] = c;
        } else if (size === 2) {
          destination[written] = 0xC0 | (c >> 6);
          destination[written + 1] = 0x80 | (c & 0x3F);
        } else if (size === 3) {
          destination[written] = 0xE0 | (c >> 12);
          destination[written + 1] = 0x80 | ((c >> 6) & 0x3F);
          destination[written + 2] = 0x80 | (c & 0x3F);
        } else {
          destination[written] = 0xF0 | (c >> 18);
          destination[written + 1] = 0x80 | ((c >> 12) & 0x3F);
          destination[written + 2] = 0x80 | ((c >> 6) & 0x3F);
          destination[written + 3] = 0x80 | (c & 0x3F);
        }
        written += size;
        read += units;
        if (units === 2) i++;
      }
      return { read, written };
    }
  }
  nameClass(TextEncoder, 'TextEncoder');

  // The encodings a TextDecoder reads, by their labels.
  const kLabels = new Map();
  for (const [encoding, labels] of [
    ['utf-8', ['unicode-1-1-utf-8', 'unicode11utf8', 'unicode20utf8',
      'utf-8', 'utf8', 'x-unicode20utf8']],
    ['utf-16le', ['csunicode', 'iso-10646-ucs-2', 'ucs-2', 'unicode',
      'unicodefeff', 'utf-16', 'utf-16le']],
    ['utf-16be', ['unicodefffe', 'utf-16be']],
    ['windows-1252', ['ansi_x3.4-1968', 'ascii', 'cp1252', 'cp819',
      'csisolatin1', 'ibm819', 'iso-8859-1', 'iso-ir-100', 'iso8859-1',
      'iso88591', 'iso_8859-1', 'iso_8859-1:1987', 'l1', 'latin1',
      'us-ascii', 'windows-1252', 'x-cp1252']],
  ]) {
    for (const label of labels) kLabels.set(label, encoding);
  }
  const kBoms = {
    'utf-8': [0xEF, 0xBB, 0xBF],
    'utf-16le': [0xFF, 0xFE],
    'utf-16be': [0xFE, 0xFF],
  };
  // windows-1252's characters for the bytes 0x80 to 0x9F.
  const k1252 = [0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
    0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
    0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178];

  function fromCodes(codes) {
    let text = '';
    for (let i = 0; i < codes.length; i += 8192) {
      text += String.fromCharCode.apply(null, codes.subarray(i, i + 8192));
    }
    return text;
  }

  class TextDecoder {
    #encoding; #fatal; #ignoreBOM;
    #pending = new Uint8Array(0);
    #bomDone = false;
    constructor(label = 'utf-8', options = {}) {
      const key = String(label).replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, '')
        .toLowerCase();
      const encoding = kLabels.get(key);
      if (!encoding) {
        throw new RangeError("Failed to construct 'TextDecoder': The " +
          `encoding label provided ('${label}') is invalid.`);
      }
      this.#encoding = encoding;
      this.#fatal = !!(options && options.fatal);
      this.#ignoreBOM = !!(options && options.ignoreBOM);
    }
    get encoding() { return this.#encoding; }
    get fatal() { return this.#fatal; }
    get ignoreBOM() { return this.#ignoreBOM; }
    decode(input, options = {}) {
      const stream = !!(options && options.stream);
      let bytes = input === undefined ? new Uint8Array(0) : bytesOf(input);
      if (!bytes) {
        throw new TypeError("Failed to execute 'decode' on 'TextDecoder': " +
          "The provided value is not of type '(ArrayBuffer or " +
          "ArrayBufferView)'.");
      }
      if (this.#pending.length) bytes = concatBytes([this.#pending, bytes]);
      else bytes = bytes.slice();
      this.#pending = new Uint8Array(0);
      try {
        if (!this.#bomDone) {
          const bom = kBoms[this.#encoding];
          if (bom && !this.#ignoreBOM) {
            const n = Math.min(bom.length, bytes.length);
            let prefix = true;
            for (let i = 0; i < n; i++) if (bytes[i] !== bom[i]) prefix = false;
            if (prefix && n < bom.length && stream) {
              this.#pending = bytes;
              return '';
            }
            if (prefix && n === bom.length) bytes = bytes.subarray(n);
          }
          if (bytes.length || !stream) this.#bomDone = stream;
        }
        const text = this.#decode(bytes, stream);
        if (!stream) this.#bomDone = false;
        return text;
      } catch (error) {
        this.#pending = new Uint8Array(0);
        this.#bomDone = false;
        throw error;
      }
    }
    #fail() {
      return new TypeError("Failed to execute 'decode' on 'TextDecoder': " +
        `The encoded data was not valid for encoding ${this.#encoding}`);
    }
    #decode(bytes, stream) {
      switch (this.#encoding) {
        case 'utf-8': {
          const result = decode(bytes, this.#fatal, stream);
          if (!result) throw this.#fail();
          this.#pending = bytes.slice(result[1]);
          return result[0];
        }
        case 'windows-1252': {
          const codes = new Uint16Array(bytes.length);
          for (let i = 0; i < bytes.length; i++) {
            const b = bytes[i];
            codes[i] = b >= 0x80 && b <= 0x9F ? k1252[b - 0x80] : b;
          }
          return fromCodes(codes);
        }
        default:
          return this.#decode16(bytes, stream, this.#encoding === 'utf-16be');
      }
    }
    #decode16(bytes, stream, bigEndian) {
      const units = bytes.length >> 1;
      const codes = new Uint16Array(units + 1);
      let out = 0;
      let keep = bytes.length & 1;
      for (let i = 0; i < units; i++) {
        const lo = bytes[2 * i + (bigEndian ? 1 : 0)];
        const hi = bytes[2 * i + (bigEndian ? 0 : 1)];
        const unit = (hi << 8) | lo;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (i + 1 === units) {
            if (stream) {
              keep += 2;
              break;
            }
          } else {
            const lo2 = bytes[2 * i + 2 + (bigEndian ? 1 : 0)];
            const hi2 = bytes[2 * i + 2 + (bigEndian ? 0 : 1)];
            const next = (hi2 << 8) | lo2;
            if (next >= 0xDC00 && next <= 0xDFFF) {
              codes[out++] = unit;
              codes[out++] = next;
              i++;
              continue;
            }
          }
          if (this.#fatal) throw this.#fail();
          codes[out++] = 0xFFFD;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          if (this.#fatal) throw this.#fail();
          codes[out++] = 0xFFFD;
        } else {
          codes[out++] = unit;
        }
      }
      if (keep && !stream) {
        if (this.#fatal) throw this.#fail();
        codes[out++] = 0xFFFD;
        keep = 0;
      }
      this.#pending = bytes.slice(bytes.length - keep);
      return fromCodes(codes.subarray(0, out));
    }
  }
  nameClass(TextDecoder, 'TextDecoder');

  // --- base64 (forgiving-base64 of the HTML standard) --------------------

  const kAlphabet =
    'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const kAlphabetIndex = new Int8Array(128).fill(-1);
  for (let i = 0; i < 64; i++) kAlphabetIndex[kAlphabet.charCodeAt(i)] = i;

  function btoa(data) {
    if (arguments.length < 1) {
      throw argumentsError(`execute 'btoa' on '${scopeName}'`, 1, 0);
    }
    const text = String(data);
    let out = '';
    for (let i = 0; i < text.length; i += 3) {
      const a = text.charCodeAt(i);
      const b = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
      const c = i + 2 < text.length ? text.charCodeAt(i + 2) : 0;
      if (a > 0xFF || b > 0xFF || c > 0xFF) {
        throw domException(`Failed to execute 'btoa' on '${scopeName}': The ` +
          'string to be encoded contains characters outside of the ' +
          'Latin1 range.', 'InvalidCharacterError');
      }
      const n = (a << 16) | (b << 8) | c;
      out += kAlphabet[n >> 18] + kAlphabet[(n >> 12) & 63] +
        (i + 1 < text.length ? kAlphabet[(n >> 6) & 63] : '=') +
        (i + 2 < text.length ? kAlphabet[n & 63] : '=');
    }
    return out;
  }

  function atob(data) {
    if (arguments.length < 1) {
      throw argumentsError(`execute 'atob' on '${scopeName}'`, 1, 0);
    }
    const fail = () => domException("Failed to execute 'atob' on " +
      "'Window': The string to be decoded is not correctly encoded.",
    'InvalidCharacterError');
    let text = String(data).replace(/[\t\n\f\r ]+/g, '');
    if (text.length % 4 === 0) text = text.replace(/={1,2}$/, '');
    if (text.length % 4 === 1) throw fail();
    let out = '';
    let buffer = 0;
    let bits = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      const value = code < 128 ? kAlphabetIndex[code] : -1;
      if (value < 0) throw fail();
      buffer = (buffer << 6) | value;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += String.fromCharCode((buffer >> bits) & 0xFF);
      }
    }
    return out;
  }

  // --- URL ---------------------------------------------------------------

  // The application/x-www-form-urlencoded format.
  function formParse(text) {
    const list = [];
    for (const sequence of text.split('&')) {
      if (!sequence) continue;
      const at = sequence.indexOf('=');
      const name = at < 0 ? sequence : sequence.slice(0, at);
      const value = at < 0 ? '' : sequence.slice(at + 1);
      list.push([percentDecode(name.replace(/\+/g, ' ')),
        percentDecode(value.replace(/\+/g, ' '))]);
    }
    return list;
  }

  const isHex = (b) => (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x46) ||
    (b >= 0x61 && b <= 0x66);

  function percentDecode(text) {
    if (!text.includes('%')) return text;
    const bytes = encode(text);
    const out = new Uint8Array(bytes.length);
    let n = 0;
    for (let i = 0; i < bytes.length; i++) {
      if (bytes[i] === 0x25 && i + 2 < bytes.length && isHex(bytes[i + 1]) &&
          isHex(bytes[i + 2])) {
        out[n++] = parseInt(String.fromCharCode(bytes[i + 1], bytes[i + 2]),
          16);
        i += 2;
      } else {
        out[n++] = bytes[i];
      }
    }
    return decode(out.subarray(0, n), false, false)[0];
  }

  const kHexDigits = '0123456789ABCDEF';
  function formEncode(text) {
    const bytes = encode(text);
    let out = '';
    for (const b of bytes) {
      if ((b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) ||
          (b >= 0x61 && b <= 0x7A) || b === 0x2A || b === 0x2D ||
          b === 0x2E || b === 0x5F) {
        out += String.fromCharCode(b);
      } else if (b === 0x20) {
        out += '+';
      } else {
        out += '%' + kHexDigits[b >> 4] + kHexDigits[b & 15];
      }
    }
    return out;
  }

  function formSerialize(list) {
    return list.map(([name, value]) =>
      `${formEncode(name)}=${formEncode(value)}`).join('&');
  }

  // The string conversion of a USVString argument: lone surrogates read
  // as U+FFFD.
  const scalar = (value) => {
    const text = String(value);
    return /[\uD800-\uDFFF]/.test(text) ? decode(encode(text), false,
      false)[0] : text;
  };

  // Internal roads between URL and its URLSearchParams.
  let paramsOfQuery;
  let paramsFromUrl;
  let urlUpdate;

  class URLSearchParams {
    #list = [];
    #url = null;
    constructor(init = '') {
      if (init !== null && typeof init === 'object' ||
          typeof init === 'function') {
        if (typeof init[Symbol.iterator] === 'function') {
          for (const pair of init) {
            const entry = [...pair];
            if (entry.length !== 2) {
              throw new TypeError("Failed to construct 'URLSearchParams': " +
                'The provided value cannot be converted to a sequence.');
            }
            this.#list.push([scalar(entry[0]), scalar(entry[1])]);
          }
        } else {
          for (const key of Reflect.ownKeys(init)) {
            if (typeof key !== 'string') continue;
            const descriptor = Reflect.getOwnPropertyDescriptor(init, key);
            if (descriptor && descriptor.enumerable) {
              this.#list.push([scalar(key), scalar(init[key])]);
            }
          }
        }
      } else {
        let text = scalar(init);
        if (text.startsWith('?')) text = text.slice(1);
        this.#list = formParse(text);
      }
    }
    static {
      paramsOfQuery = (params, query) => {
        params.#list = formParse(query.startsWith('?') ? query.slice(1) : query);
      };
      paramsFromUrl = (url, query) => {
        const params = new URLSearchParams(query);
        params.#url = url;
        return params;
      };
    }
    #update() {
      if (this.#url) urlUpdate(this.#url, formSerialize(this.#list));
    }
    get size() { return this.#list.length; }
    append(name, value) {
      if (arguments.length < 2) {
        throw argumentsError("execute 'append' on 'URLSearchParams'", 2,
          arguments.length);
      }
      this.#list.push([scalar(name), scalar(value)]);
      this.#update();
    }
    delete(name, value) {
      name = scalar(name);
      const match = value === undefined
        ? ([n]) => n === name
        : ([n, v]) => n === name && v === scalar(value);
      this.#list = this.#list.filter((entry) => !match(entry));
      this.#update();
    }
    get(name) {
      name = scalar(name);
      const entry = this.#list.find(([n]) => n === name);
      return entry ? entry[1] : null;
    }
    getAll(name) {
      name = scalar(name);
      return this.#list.filter(([n]) => n === name).map(([, v]) => v);
    }
    has(name, value) {
      name = scalar(name);
      return this.#list.some(([n, v]) =>
        n === name && (value === undefined || v === scalar(value)));
    }
    set(name, value) {
      name = scalar(name);
      value = scalar(value);
      const at = this.#list.findIndex(([n]) => n === name);
      if (at < 0) {
        this.#list.push([name, value]);
      } else {
        this.#list[at][1] = value;
        this.#list = this.#list.filter(([n], i) => i <= at || n !== name);
      }
      this.#update();
    }
    sort() {
      // Stable, by code units.
      this.#list = this.#list.map((entry, i) => [entry, i]).sort((a, b) =>
        (a[0][0] < b[0][0] ? -1 : a[0][0] > b[0][0] ? 1 : a[1] - b[1]))
        .map(([entry]) => entry);
      this.#update();
    }
    forEach(callback, thisArg) {
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to execute 'forEach' on " +
          "'URLSearchParams': The callback provided as parameter 1 is not " +
          'a function.');
      }
      for (let i = 0; i < this.#list.length; i++) {
        const [name, value] = this.#list[i];
        callback.call(thisArg, value, name, this);
      }
    }
    *entries() {
      for (let i = 0; i < this.#list.length; i++) {
        yield [this.#list[i][0], this.#list[i][1]];
      }
    }
    *keys() { for (const [name] of this.entries()) yield name; }
    *values() { for (const [, value] of this.entries()) yield value; }
    [Symbol.iterator]() { return this.entries(); }
    toString() { return formSerialize(this.#list); }
  }
  nameClass(URLSearchParams, 'URLSearchParams');

  // Indexes of the host's components (href, origin, protocol, username,
  // password, host, hostname, port, pathname, search, hash), and the
  // host's number of the search setter.
  const kHref = 0;
  const kOrigin = 1;
  const kSearch = 9;
  const kSearchSetter = 8;

  class URL {
    #parts;
    #params = null;
    constructor(url, base) {
      if (arguments.length < 1) {
        throw argumentsError("construct 'URL'", 1, 0);
      }
      const parts = parseUrl(String(url),
        base === undefined ? undefined : String(base));
      if (!parts) {
        throw new TypeError(`Failed to construct 'URL': Invalid URL`);
      }
      this.#parts = parts;
    }
    static canParse(url, base) {
      if (arguments.length < 1) {
        throw argumentsError("execute 'canParse' on 'URL'", 1, 0);
      }
      return parseUrl(String(url),
        base === undefined ? undefined : String(base)) !== null;
    }
    static createObjectURL(blob) {
      if (!(blob instanceof Blob)) {
        throw new TypeError("Failed to execute 'createObjectURL' on 'URL': " +
          "parameter 1 is not of type 'Blob'.");
      }
      return registerBlob(blobBytes(blob), blob.type);
    }
    static revokeObjectURL(url) {
      revokeBlob(String(url));
    }
    static {
      // An empty list leaves no '?' behind.
      urlUpdate = (url, query) => {
        url.#parts = setUrl(url.#parts[kHref], kSearchSetter, query) ||
          url.#parts;
      };
    }
    #set(setter, value) {
      const parts = setUrl(this.#parts[kHref], setter, String(value));
      if (parts) this.#parts = parts;
      if (setter === kSearchSetter && this.#params) {
        paramsOfQuery(this.#params, this.#parts[kSearch]);
      }
    }
    get href() { return this.#parts[kHref]; }
    set href(value) {
      const parts = parseUrl(String(value), undefined);
      if (!parts) {
        throw new TypeError("Failed to set the 'href' property on 'URL': " +
          'Invalid URL');
      }
      this.#parts = parts;
      if (this.#params) paramsOfQuery(this.#params, this.#parts[kSearch]);
    }
    get protocol() { return this.#parts[2]; }
    set protocol(value) { this.#set(1, value); }
    get username() { return this.#parts[3]; }
    set username(value) { this.#set(2, value); }
    get password() { return this.#parts[4]; }
    set password(value) { this.#set(3, value); }
    get host() { return this.#parts[5]; }
    set host(value) { this.#set(4, value); }
    get hostname() { return this.#parts[6]; }
    set hostname(value) { this.#set(5, value); }
    get port() { return this.#parts[7]; }
    set port(value) { this.#set(6, value); }
    get pathname() { return this.#parts[8]; }
    set pathname(value) { this.#set(7, value); }
    get search() { return this.#parts[kSearch]; }
    set search(value) { this.#set(kSearchSetter, value); }
    get hash() { return this.#parts[10]; }
    set hash(value) { this.#set(9, value); }
    get origin() { return this.#parts[kOrigin]; }
    get searchParams() {
      return this.#params ??= paramsFromUrl(this, this.search);
    }
    toString() { return this.href; }
    toJSON() { return this.href; }
  }
  for (const name of ['href', 'origin', 'protocol', 'username', 'password',
    'host', 'hostname', 'port', 'pathname', 'search', 'searchParams', 'hash',
    'toString', 'toJSON']) {
    const descriptor = Object.getOwnPropertyDescriptor(URL.prototype, name);
    descriptor.enumerable = true;
    Object.defineProperty(URL.prototype, name, descriptor);
  }
  nameClass(URL, 'URL');
  // --- Blob, File, FileReader --------------------------------------------

  let blobBytes;
  let makeBlob;
  let makeLazyBlob;

  // A Blob's type: lower case, or empty when not all printable ASCII.
  function blobType(type) {
    const text = type === undefined ? '' : String(type);
    return /^[\x20-\x7E]*$/.test(text) ? text.toLowerCase() : '';
  }

  // A foreign blob (Node's, in a world with Node): read through its own
  // arrayBuffer().
  const isForeignBlob = (value) => value !== null &&
    typeof value === 'object' && !(value instanceof Blob) &&
    typeof value.arrayBuffer === 'function' &&
    typeof value.size === 'number' && typeof value.type === 'string';

  // Blobs and files are host objects, so structured clone carries them;
  // a revived one is made through its constructor with `kRevive` and the
  // fresh host object, which then gets the class's fields.
  const kBlobKind = 3;
  const kFileKind = 4;
  const kRevive = Symbol('revive');
  const hostBase = class { constructor(o) { return o; } };
  let fillBlob;
  class Blob extends hostBase {
    #bytes = new Uint8Array(0);
    #type = '';
    // A chosen file's bytes are read when first needed: `#load` answers
    // them (or throws), `#size` is what the file measured meanwhile.
    #load = null;
    #size = 0;
    constructor(parts = undefined, options = undefined) {
      if (parts === kRevive) {
        super(options);
        return;
      }
      super(natives.hostObject(new.target === File ? kFileKind : kBlobKind,
        new.target.prototype));
      const chunks = [];
      const endings = options && options.endings !== undefined
        ? String(options.endings) : 'transparent';
      if (endings !== 'transparent' && endings !== 'native') {
        throw new TypeError("Failed to construct 'Blob': The provided value " +
          `'${endings}' is not a valid enum value of type EndingType.`);
      }
      if (parts !== undefined) {
        if (parts === null || typeof parts !== 'object' ||
            typeof parts[Symbol.iterator] !== 'function') {
          throw new TypeError("Failed to construct 'Blob': The provided " +
            'value cannot be converted to a sequence.');
        }
        for (const part of parts) {
          if (part instanceof Blob) {
            chunks.push(blobBytes(part));
          } else if (bytesOf(part)) {
            chunks.push(bytesOf(part).slice());
          } else {
            let text = scalar(part);
            if (endings === 'native') text = text.replace(/\r\n?/g, '\n');
            chunks.push(encode(text));
          }
        }
      }
      this.#bytes = concatBytes(chunks);
      this.#type = blobType(options ? options.type : undefined);
    }
    static {
      blobBytes = (blob) => {
        if (blob.#load) {
          blob.#bytes = blob.#load();
          blob.#load = null;
        }
        return blob.#bytes;
      };
      makeLazyBlob = (blob, size, load) => {
        blob.#size = size;
        blob.#load = load;
      };
      fillBlob = (blob, bytes, type) => {
        blob.#bytes = bytes;
        blob.#type = blobType(type);
      };
      makeBlob = (bytes, type, Class = Blob, extra) => {
        const blob = Reflect.construct(Blob, [], Class);
        blob.#bytes = bytes;
        blob.#type = blobType(type);
        if (extra) Object.assign(blob, extra);
        return blob;
      };
    }
    get size() { return this.#load ? this.#size : this.#bytes.length; }
    get type() { return this.#type; }
    slice(start = 0, end = undefined, contentType = '') {
      const bytes = blobBytes(this);
      const size = bytes.length;
      const clamp = (value, fallback) => {
        let n = value === undefined ? fallback : Math.trunc(Number(value)) || 0;
        if (n < 0) n = Math.max(size + n, 0);
        return Math.min(n, size);
      };
      const from = clamp(start, 0);
      const to = Math.max(clamp(end, size), from);
      return makeBlob(bytes.slice(from, to), contentType);
    }
    text() {
      try {
        return Promise.resolve(decode(blobBytes(this), false, false)[0]);
      } catch (error) {
        return Promise.reject(error);
      }
    }
    arrayBuffer() {
      try {
        return Promise.resolve(blobBytes(this).slice().buffer);
      } catch (error) {
        return Promise.reject(error);
      }
    }
    stream() {
      const bytes = blobBytes(this);
      return bytesStream(() => bytes);
    }
  }
  nameClass(Blob, 'Blob');
  Object.setPrototypeOf(Blob.prototype, Object.prototype);

  // The bytes of any blob, ours at once or a foreign one's when read.
  const readBlob = (blob) => {
    if (!(blob instanceof Blob)) {
      return blob.arrayBuffer().then((buffer) => new Uint8Array(buffer));
    }
    try {
      return Promise.resolve(blobBytes(blob));
    } catch (error) {
      return Promise.reject(error);
    }
  };

  let makeChosenFile;
  let fillFile;
  // The paths of the files the browser's choosers gave this world.
  const chosenPaths = new WeakMap();

  class File extends Blob {
    #name;
    #lastModified;
    #relativePath = '';
    constructor(bits, name, options = undefined) {
      if (bits === kRevive) {
        super(kRevive, name);
        return;
      }
      if (arguments.length < 2) {
        throw argumentsError("construct 'File'", 2, arguments.length);
      }
      super(bits, options);
      this.#name = scalar(name);
      this.#lastModified = options && options.lastModified !== undefined
        ? Math.trunc(Number(options.lastModified)) || 0 : Date.now();
    }
    get name() { return this.#name; }
    get lastModified() { return this.#lastModified; }
    static {
      fillFile = (file, name, lastModified) => {
        file.#name = name;
        file.#lastModified = lastModified;
      };
    }
    get webkitRelativePath() { return this.#relativePath; }
    static {
      // `record` is the browser's {path, name, relativePath, type, size,
      // lastModified}; `read(path)` answers its bytes or throws.
      makeChosenFile = (record, read) => {
        const file = new File([], String(record.name),
          { type: record.type, lastModified: record.lastModified });
        file.#relativePath = String(record.relativePath || '');
        const path = String(record.path);
        chosenPaths.set(file, path);
        makeLazyBlob(file, Number(record.size) || 0, () => {
          const bytes = read(path);
          if (typeof bytes === 'number') {
            throw domException('The requested file could not be read, ' +
              'typically due to permission problems that have occurred ' +
              'after a reference to a file was acquired.', 'NotReadableError');
          }
          return bytes;
        });
        return file;
      };
    }
  }
  nameClass(File, 'File');
  {
    // A clone holds the bytes (a chosen file's are read now) and, for a
    // file, its name and time.
    const write = (blob) => {
      const facts = { bytes: blobBytes(blob).slice(), type: blob.type };
      if (blob instanceof File) {
        facts.name = blob.name;
        facts.lastModified = blob.lastModified;
      }
      return [facts, undefined];
    };
    const check = (facts) => {
      if (!facts || !(facts.bytes instanceof Uint8Array) ||
          typeof facts.type !== 'string') {
        throw new TypeError('not a blob');
      }
    };
    natives.registerHost(kBlobKind, Blob.prototype, write, (blob, facts) => {
      check(facts);
      Reflect.construct(Blob, [kRevive, blob], Blob);
      fillBlob(blob, facts.bytes, facts.type);
    });
    natives.registerHost(kFileKind, File.prototype, write, (file, facts) => {
      check(facts);
      if (typeof facts.name !== 'string' ||
          typeof facts.lastModified !== 'number') {
        throw new TypeError('not a file');
      }
      Reflect.construct(File, [kRevive, file], File);
      fillBlob(file, facts.bytes, facts.type);
      fillFile(file, facts.name, facts.lastModified);
    });
  }

  // The files of a file input, as its `files` gives them.
  let makeFileList;
  let makeFileListOf;
  let isFileList;
  const kFileListToken = Symbol('FileList');
  class FileList {
    #files = [];
    constructor(token = undefined) {
      if (token !== kFileListToken) throw new TypeError('Illegal constructor');
    }
    get length() { return this.#files.length; }
    item(index) { return this.#files[index >>> 0] ?? null; }
    * [Symbol.iterator]() { yield* this.#files; }
    static {
      makeFileList = (records, read) => {
        const list = new FileList(kFileListToken);
        list.#files = Array.from(records || [], (record) =>
          (Array.isArray(record.bytes) ? new File(
            [Uint8Array.from(record.bytes)], String(record.name),
            { type: record.type, lastModified: record.lastModified })
            : makeChosenFile(record, read)));
        list.#files.forEach((file, index) => Object.defineProperty(list,
          index, { value: file, enumerable: true }));
        return Object.freeze(list);
      };
      makeFileListOf = (files) => {
        const list = new FileList(kFileListToken);
        list.#files = [...files];
        list.#files.forEach((file, index) => Object.defineProperty(list,
          index, { value: file, enumerable: true }));
        return Object.freeze(list);
      };
      isFileList = (value) => value !== null && typeof value === 'object' &&
        #files in value;
    }
  }
  nameClass(FileList, 'FileList');

  // A dropped entry's handle, by the drop's token: the file-system access
  // members of this world set it.
  let droppedHandleOf = null;
  const kItemToken = Symbol('DataTransferItem');
  class DataTransferItem {
    #entry;
    constructor(token = undefined, entry = undefined) {
      if (token !== kItemToken) throw new TypeError('Illegal constructor');
      this.#entry = entry;
    }
    get kind() { return this.#entry.kind; }
    get type() { return this.#entry.type; }
    getAsFile() {
      return this.#entry.kind === 'file' ? this.#entry.file || null : null;
    }
    getAsString(callback) {
      const entry = this.#entry;
      if (entry.kind === 'string' && typeof callback === 'function') {
        Promise.resolve().then(() => callback(entry.data));
      }
    }
    // Only what the user dropped has one; a script's file has none.
    getAsFileSystemHandle() {
      const entry = this.#entry;
      if (entry.kind !== 'file' || !entry.token || !droppedHandleOf) {
        return Promise.resolve(null);
      }
      return droppedHandleOf(entry.token);
    }
  }
  nameClass(DataTransferItem, 'DataTransferItem');

  // What a drag carries, and how a script hands files to a file input:
  // `items.add(file)` or `items.add(text, type)`, `files`, and the text
  // formats.
  let makeDropTransfer;
  class DataTransfer {
    #entries = [];
    #files = null;
    #items;
    constructor() {
      const self = this;
      const items = {
        get length() { return self.#entries.length; },
        add(data, type = undefined) {
          if (data instanceof File) {
            self.#entries.push({ kind: 'file', type: data.type, file: data });
            self.#changed();
            return self.#entries[self.#entries.length - 1].item;
          }
          if (arguments.length < 2) {
            throw new TypeError("Failed to execute 'add' on " +
              "'DataTransferItemList': parameter 1 is not of type 'File'.");
          }
          const format = String(type).toLowerCase();
          if (self.#entries.some((entry) => entry.kind === 'string' &&
              entry.type === format)) {
            throw domException("Failed to execute 'add' on " +
              "'DataTransferItemList': An item already exists for type '" +
              `${format}'.`, 'NotSupportedError');
          }
          self.#entries.push({ kind: 'string', type: format,
            data: String(data) });
          self.#changed();
          return self.#entries[self.#entries.length - 1].item;
        },
        remove(index) {
          self.#entries.splice(index >>> 0, 1);
          self.#changed();
        },
        clear() { self.#entries = []; self.#changed(); },
      };
      this.#items = items;
      Object.defineProperty(this, 'items', { value: items, enumerable: true });
      this.dropEffect = 'none';
      this.effectAllowed = 'uninitialized';
    }
    // The list's indexes follow its entries.
    #changed() {
      this.#files = null;
      const items = this.#items;
      for (const key of Object.keys(items)) {
        if (/^[0-9]+$/.test(key)) delete items[key];
      }
      this.#entries.forEach((entry, index) => {
        entry.item = entry.item || new DataTransferItem(kItemToken, entry);
        Object.defineProperty(items, index, { value: entry.item,
          enumerable: true, configurable: true });
      });
    }
    get files() {
      if (!this.#files) {
        this.#files = makeFileListOf(this.#entries
          .filter((entry) => entry.kind === 'file' && entry.file)
          .map((entry) => entry.file));
      }
      return this.#files;
    }
    get types() {
      const types = this.#entries.filter((entry) => entry.kind === 'string')
        .map((entry) => entry.type);
      if (this.#entries.some((entry) => entry.kind === 'file')) {
        types.push('Files');
      }
      return Object.freeze(types);
    }
    setData(format, data) {
      const type = String(format).toLowerCase();
      this.#entries = this.#entries.filter((entry) =>
        entry.kind !== 'string' || entry.type !== type);
      this.#entries.push({ kind: 'string', type, data: String(data) });
      this.#changed();
    }
    getData(format) {
      const type = String(format).toLowerCase();
      const entry = this.#entries.find((item) => item.kind === 'string' &&
        item.type === type);
      return entry ? entry.data : '';
    }
    clearData(format = undefined) {
      const type = format === undefined ? null : String(format).toLowerCase();
      this.#entries = this.#entries.filter((entry) => entry.kind !== 'string' ||
        (type !== null && entry.type !== type));
      this.#changed();
    }
    static {
      // A drop's transfer: the dropped files and folders, nothing else. A
      // folder is an item without a File; its handle reaches inside it.
      makeDropTransfer = (records, read) => {
        const transfer = new DataTransfer();
        for (const record of records || []) {
          transfer.#entries.push(record.directory
            ? { kind: 'file', type: '', file: null, token: record.token }
            : { kind: 'file', type: String(record.type || ''),
              file: makeChosenFile(record, read), token: record.token });
        }
        transfer.#changed();
        return transfer;
      };
    }
  }
  nameClass(DataTransfer, 'DataTransfer');

  const makeFile = (bytes, name, type) =>
    new File([bytes], name, { type });

  function makeProgressEvent() {
    class ProgressEvent extends global.Event {
      #lengthComputable; #loaded; #total;
      constructor(type, init = {}) {
        super(type, init);
        this.#lengthComputable = !!(init && init.lengthComputable);
        this.#loaded = Number((init && init.loaded) || 0);
        this.#total = Number((init && init.total) || 0);
      }
      get lengthComputable() { return this.#lengthComputable; }
      get loaded() { return this.#loaded; }
      get total() { return this.#total; }
    }
    nameClass(ProgressEvent, 'ProgressEvent');
    return ProgressEvent;
  }
  let progressEventClass = null;
  const progressEventOfWorld = () =>
    (progressEventClass ??= makeProgressEvent());
  exposeLazily('ProgressEvent', progressEventOfWorld);

  function makeFileReader() {
    const ProgressEvent = global.ProgressEvent;
    const kHandlers = ['onloadstart', 'onprogress', 'onload', 'onabort',
      'onerror', 'onloadend'];
    class FileReader extends global.EventTarget {
      #state = 0;
      #result = null;
      #error = null;
      #read = 0;
      #handlers = { __proto__: null };
      static EMPTY = 0;
      static LOADING = 1;
      static DONE = 2;
      get readyState() { return this.#state; }
      get result() { return this.#result; }
      get error() { return this.#error; }
      readAsArrayBuffer(blob) { this.#start(blob, 'buffer'); }
      readAsBinaryString(blob) { this.#start(blob, 'binary'); }
      readAsText(blob, encoding = 'utf-8') {
        this.#start(blob, 'text', encoding);
      }
      readAsDataURL(blob) { this.#start(blob, 'url'); }
      abort() {
        if (this.#state !== 1) return;
        this.#state = 2;
        this.#result = null;
        this.#read++;
        this.#fire('abort');
        this.#fire('loadend');
      }
      #fire(type, loaded = 0, total = 0) {
        this.dispatchEvent(new ProgressEvent(type,
          { lengthComputable: total > 0, loaded, total }));
      }
      #start(blob, kind, encoding) {
        if (!(blob instanceof Blob) && !isForeignBlob(blob)) {
          throw new TypeError(`Failed to execute 'readAs...' on ` +
            "'FileReader': parameter 1 is not of type 'Blob'.");
        }
        if (this.#state === 1) {
          throw domException("Failed to execute 'read' on 'FileReader': " +
            'The object is already busy reading Blobs.', 'InvalidStateError');
        }
        this.#state = 1;
        this.#result = null;
        this.#error = null;
        const read = ++this.#read;
        const type = blob.type;
        readBlob(blob).then((bytes) => new Promise((done) => {
          schedule(() => done(bytes), 0);
        })).then((bytes) => {
          if (read !== this.#read) return;
          this.#fire('loadstart', 0, bytes.length);
          if (read !== this.#read) return;
          this.#fire('progress', bytes.length, bytes.length);
          if (read !== this.#read) return;
          this.#state = 2;
          this.#result = readResult(bytes, kind, encoding, type);
          this.#fire('load', bytes.length, bytes.length);
          this.#fire('loadend', bytes.length, bytes.length);
        }, (reason) => {
          if (read !== this.#read) return;
          this.#state = 2;
          this.#error = reason instanceof Error ? reason
            : domException('The blob could not be read.', 'NotReadableError');
          this.#fire('error');
          this.#fire('loadend');
        });
      }
      static {
        for (const name of kHandlers) {
          Object.defineProperty(this.prototype, name, {
            get() { return this.#handlers[name] || null; },
            set(value) {
              const type = name.slice(2);
              if (this.#handlers[name]) {
                this.removeEventListener(type, this.#handlers[name]);
              }
              this.#handlers[name] = typeof value === 'function' ? value : null;
              if (this.#handlers[name]) {
                this.addEventListener(type, this.#handlers[name]);
              }
            },
            enumerable: true,
            configurable: true,
          });
        }
      }
    }
    for (const [name, value] of [['EMPTY', 0], ['LOADING', 1], ['DONE', 2]]) {
      Object.defineProperty(FileReader.prototype, name, { value });
    }
    nameClass(FileReader, 'FileReader');
    return FileReader;
  }
  exposeLazily('FileReader', makeFileReader);

  function readResult(bytes, kind, encoding, type) {
    switch (kind) {
      case 'buffer':
        return bytes.slice().buffer;
      case 'binary':
        return fromCodes(Uint16Array.from(bytes));
      case 'url':
        return `data:${type || 'application/octet-stream'};base64,` +
          btoa(fromCodes(Uint16Array.from(bytes)));
      default: {
        // A BOM decides; else the label; else UTF-8.
        let label = 'utf-8';
        try {
          label = new TextDecoder(encoding).encoding;
        } catch {
          label = 'utf-8';
        }
        return new TextDecoder(label).decode(bytes);
      }
    }
  }

  // --- FormData ----------------------------------------------------------

  let formList;

  // The value an entry holds: a string, or a File (a Blob becomes one).
  function entryValue(value, filename, where) {
    if (value instanceof Blob || isForeignBlob(value)) {
      if (value instanceof File && filename === undefined) return value;
      const name = filename !== undefined ? scalar(filename)
        : value instanceof File ? value.name : 'blob';
      if (value instanceof Blob) {
        return makeFile(blobBytes(value), name, value.type);
      }
      // A foreign blob is read when the entry is sent.
      return { foreign: value, name, type: value.type };
    }
    if (filename !== undefined) {
      throw new TypeError(`Failed to execute '${where}' on 'FormData': ` +
        "parameter 2 is not of type 'Blob'.");
    }
    return scalar(value);
  }

  class FormData {
    #list = [];
    constructor(form = undefined, submitter = undefined) {
      if (form === undefined) return;
      const FormElement = global.HTMLFormElement;
      if (!(form instanceof FormElement)) {
        throw new TypeError("Failed to construct 'FormData': parameter 1 " +
          "is not of type 'HTMLFormElement'.");
      }
      if (submitter !== undefined && submitter !== null &&
          !isSubmitButton(submitter)) {
        throw new TypeError("Failed to construct 'FormData': The specified " +
          'element is not a submit button.');
      }
      if (submitter && ownerForm(submitter) !== form) {
        throw domException("Failed to construct 'FormData': The specified " +
          'element is not owned by this form element.', 'NotFoundError');
      }
      if (constructingForms.has(form)) {
        throw domException("Failed to construct 'FormData': The form is " +
          'already constructing its entry list.', 'InvalidStateError');
      }
      this.#list = formEntries(form, submitter || null);
      // `formdata` listeners add to the list being made.
      constructingForms.add(form);
      try {
        form.dispatchEvent(new (formDataEventClass())('formdata',
          { bubbles: true, formData: this }));
      } finally {
        constructingForms.delete(form);
      }
    }
    static {
      formList = (data) => data.#list;
    }
    append(name, value, filename) {
      if (arguments.length < 2) {
        throw argumentsError("execute 'append' on 'FormData'", 2,
          arguments.length);
      }
      this.#list.push([scalar(name), entryValue(value, filename, 'append')]);
    }
    delete(name) {
      name = scalar(name);
      this.#list = this.#list.filter(([n]) => n !== name);
    }
    get(name) {
      name = scalar(name);
      const entry = this.#list.find(([n]) => n === name);
      return entry ? publicValue(entry[1]) : null;
    }
    getAll(name) {
      name = scalar(name);
      return this.#list.filter(([n]) => n === name)
        .map(([, v]) => publicValue(v));
    }
    has(name) {
      name = scalar(name);
      return this.#list.some(([n]) => n === name);
    }
    set(name, value, filename) {
      if (arguments.length < 2) {
        throw argumentsError("execute 'set' on 'FormData'", 2,
          arguments.length);
      }
      name = scalar(name);
      const entry = [name, entryValue(value, filename, 'set')];
      const at = this.#list.findIndex(([n]) => n === name);
      if (at < 0) {
        this.#list.push(entry);
      } else {
        this.#list[at] = entry;
        this.#list = this.#list.filter(([n], i) => i <= at || n !== name);
      }
    }
    forEach(callback, thisArg) {
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to execute 'forEach' on 'FormData': " +
          'The callback provided as parameter 1 is not a function.');
      }
      for (const [name, value] of this.entries()) {
        callback.call(thisArg, value, name, this);
      }
    }
    *entries() {
      for (let i = 0; i < this.#list.length; i++) {
        yield [this.#list[i][0], publicValue(this.#list[i][1])];
      }
    }
    *keys() { for (const [name] of this.entries()) yield name; }
    *values() { for (const [, value] of this.entries()) yield value; }
    [Symbol.iterator]() { return this.entries(); }
  }
  nameClass(FormData, 'FormData');

  const constructingForms = new WeakSet();
  // What `formdata` listeners are given, made on first use over the
  // world's Event.
  let FormDataEventClass = null;
  const formDataEventClass = () => (FormDataEventClass ??= (() => {
    const where = "Failed to construct 'FormDataEvent': ";
    class FormDataEvent extends global.Event {
      #formData;
      constructor(type, init) {
        if (arguments.length < 2) {
          throw argumentsError("construct 'FormDataEvent'", 2,
            arguments.length);
        }
        const formData = init === null || init === undefined ? undefined
          : init.formData;
        if (formData === undefined) {
          throw new TypeError(where + "Failed to read the 'formData' " +
            "property from 'FormDataEventInit': Required member is " +
            'undefined.');
        }
        if (!(formData instanceof FormData)) {
          throw new TypeError(where + "Failed to read the 'formData' " +
            "property from 'FormDataEventInit': Failed to convert value " +
            "to 'FormData'.");
        }
        super(type, init);
        this.#formData = formData;
      }
      get formData() { return this.#formData; }
    }
    nameClass(FormDataEvent, 'FormDataEvent');
    return FormDataEvent;
  })());
  const publicValue = (value) =>
    (value && typeof value === 'object' && 'foreign' in value
      ? value.foreign : value);

  const typeOf = (element) => {
    const tag = element.localName;
    if (tag === 'input') {
      return (element.getAttribute('type') || 'text').toLowerCase();
    }
    if (tag === 'button') {
      const type = (element.getAttribute('type') || 'submit').toLowerCase();
      return type === 'reset' || type === 'button' ? type : 'submit';
    }
    return tag;
  };

  function isSubmitButton(element) {
    if (!element || typeof element.localName !== 'string') return false;
    const type = typeOf(element);
    return (element.localName === 'button' && type === 'submit') ||
      (element.localName === 'input' &&
       (type === 'submit' || type === 'image'));
  }

  // The form a control belongs to: its form attribute's, else its
  // nearest form ancestor.
  function ownerForm(element) {
    if (element.hasAttribute('form')) {
      const form = element.ownerDocument.getElementById(
        element.getAttribute('form'));
      return form && form.localName === 'form' ? form : null;
    }
    return element.closest('form');
  }

  // Disabled by its own attribute, or inside a disabled fieldset but not
  // in that fieldset's first legend.
  function isDisabled(element) {
    if (element.hasAttribute('disabled')) return true;
    for (let node = element.parentElement; node; node = node.parentElement) {
      if (node.localName !== 'fieldset' || !node.hasAttribute('disabled')) {
        continue;
      }
      const legend = [...node.children].find((c) => c.localName === 'legend');
      if (!legend || !legend.contains(element)) return true;
    }
    return false;
  }

  const checkedness = (element) => (typeof element.checked === 'boolean'
    ? element.checked : element.hasAttribute('checked'));
  const valueOf = (element) => (typeof element.value === 'string'
    ? element.value : element.getAttribute('value') || '');
  const optionValue = (option) => (option.hasAttribute('value')
    ? option.getAttribute('value')
    : option.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim());

  // The selected options of a select: those marked selected (the last one
  // only in a single select), else a single select's first enabled one.
  function selectedOptions(select) {
    const options = [...select.querySelectorAll('option')];
    const isSelected = (option) => (typeof option.selected === 'boolean'
      ? option.selected : option.hasAttribute('selected'));
    const chosen = options.filter(isSelected);
    if (select.hasAttribute('multiple')) return chosen;
    if (chosen.length) return [chosen[chosen.length - 1]];
    const size = Number(select.getAttribute('size') || 1);
    const first = options.find((option) => !option.hasAttribute('disabled'));
    return size <= 1 && first ? [first] : [];
  }

  // The entry list a form's submission makes (the HTML standard's
  // "constructing the entry list"), in tree order.
  function formEntries(form, submitter) {
    const list = [];
    const push = (name, value) => list.push([name, value]);
    // Form-associated custom elements take their places in tree order
    // with the values their internals set.
    const custom = new Map(formAssociatedEntries(form).map(
      ([element, name, value]) => [element, [name, value]]));
    // A form outside the document still owns the controls inside it.
    const root = form.isConnected ? form.ownerDocument : form;
    const controls = root.querySelectorAll(custom.size ? '*'
      : 'button, input, select, textarea');
    for (const element of controls) {
      if (custom.has(element)) {
        const [name, value] = custom.get(element);
        push(name, value);
        continue;
      }
      if (!['button', 'input', 'select', 'textarea']
        .includes(element.localName)) {
        continue;
      }
      if (ownerForm(element) !== form) continue;
      if (element.closest('datalist') || isDisabled(element)) continue;
      const type = typeOf(element);
      if ((element.localName === 'button' || type === 'submit' ||
           type === 'image' || type === 'reset' || type === 'button') &&
          element !== submitter) {
        continue;
      }
      if ((type === 'checkbox' || type === 'radio') && !checkedness(element)) {
        continue;
      }
      const name = element.getAttribute('name') || '';
      if (type === 'image') {
        const prefix = name ? `${name}.` : '';
        push(`${prefix}x`, '0');
        push(`${prefix}y`, '0');
        continue;
      }
      if (!name) continue;
      if (element.localName === 'select') {
        for (const option of selectedOptions(element)) {
          if (!option.hasAttribute('disabled')) push(name, optionValue(option));
        }
      } else if (type === 'checkbox' || type === 'radio') {
        push(name, element.hasAttribute('value')
          ? element.getAttribute('value') : 'on');
      } else if (type === 'file') {
        const files = element.files ? [...element.files] : [];
        if (!files.length) {
          push(name, new File([], '', { type: 'application/octet-stream' }));
        }
        for (const file of files) push(name, file);
      } else if (type === 'hidden' && name.toLowerCase() === '_charset_') {
        push(name, 'UTF-8');
      } else if (element.localName === 'textarea') {
        push(name, typeof element.value === 'string' ? element.value
          : element.textContent);
      } else {
        push(name, valueOf(element));
      }
      const dirname = element.getAttribute('dirname');
      if (dirname && (element.localName === 'textarea' ||
          type === 'text' || type === 'search')) {
        push(dirname, 'ltr');
      }
    }
    return list;
  }

  // The multipart/form-data form of an entry list: [bytes, boundary].
  const newBoundary = () => '----VireoFormBoundary' +
    uuid().replace(/-/g, '');
  async function multipart(list, boundary) {
    const escape = (text) => text.replace(/\n/g, '%0A').replace(/\r/g, '%0D')
      .replace(/"/g, '%22');
    const crlf = (text) => text.replace(/\r(?!\n)|(?<!\r)\n/g, '\r\n');
    const chunks = [];
    for (const [name, value] of list) {
      let head = `--${boundary}\r\nContent-Disposition: form-data; ` +
        `name="${escape(crlf(name))}"`;
      if (typeof value === 'string') {
        chunks.push(encode(`${head}\r\n\r\n${crlf(value)}\r\n`));
        continue;
      }
      const file = value;
      const bytes = 'foreign' in file ? await readBlob(file.foreign)
        : blobBytes(file);
      head += `; filename="${escape(file.name)}"\r\nContent-Type: ` +
        `${file.type || 'application/octet-stream'}\r\n\r\n`;
      chunks.push(encode(head), bytes, encode('\r\n'));
    }
    chunks.push(encode(`--${boundary}--\r\n`));
    return concatBytes(chunks);
  }

  // --- Bodies, Headers, Request, Response --------------------------------

  // A body: its content type (null for none), and its bytes when read.
  function extract(value) {
    if (isForeignStream(value)) {
      if (value.locked) {
        throw new TypeError('The body\'s ReadableStream is locked.');
      }
      value = ownStream(value);
    }
    if (isStream(value)) {
      if (value.locked || value._disturbed) {
        throw new TypeError('The body\'s ReadableStream is locked or ' +
          'has been read.');
      }
      return { type: null, stream: value, read: () => readAll(value) };
    }
    if (value instanceof URLSearchParams) {
      return { type: 'application/x-www-form-urlencoded;charset=UTF-8',
        read: () => Promise.resolve(encode(value.toString())) };
    }
    if (value instanceof Blob) {
      const bytes = blobBytes(value);
      return { type: value.type || null, read: () => Promise.resolve(bytes) };
    }
    if (isForeignBlob(value)) {
      return { type: value.type || null, read: () => readBlob(value) };
    }
    if (value instanceof FormData) {
      const list = formList(value).slice();
      const boundary = newBoundary();
      return { type: `multipart/form-data; boundary=${boundary}`,
        read: () => multipart(list, boundary) };
    }
    const bytes = bytesOf(value);
    if (bytes) {
      const copy = bytes.slice();
      return { type: null, read: () => Promise.resolve(copy) };
    }
    const text = scalar(value);
    return { type: 'text/plain;charset=UTF-8',
      read: () => Promise.resolve(encode(text)) };
  }

  const kTokenRe = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
  const trimHttp = (value) => value.replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '');

  let headersGuard;
  let headersList;

  class Headers {
    #map = new Map();
    #guard = 'none';
    constructor(init = undefined) {
      if (init === undefined || init === null) return;
      if (typeof init !== 'object' && typeof init !== 'function') {
        throw new TypeError("Failed to construct 'Headers': The provided " +
          'value is not of type \'(record<ByteString, ByteString> or ' +
          'sequence<sequence<ByteString>>)\'.');
      }
      if (typeof init[Symbol.iterator] === 'function') {
        for (const pair of init) {
          const entry = [...pair];
          if (entry.length !== 2) {
            throw new TypeError("Failed to construct 'Headers': Invalid " +
              'value');
          }
          this.append(entry[0], entry[1]);
        }
      } else {
        for (const key of Object.keys(init)) this.append(key, init[key]);
      }
    }
    static {
      headersGuard = (headers, guard) => { headers.#guard = guard; };
      headersList = (headers) => [...headers.#map];
    }
    #check(name, value, where) {
      const key = String(name);
      if (!kTokenRe.test(key)) {
        throw new TypeError(`Failed to execute '${where}' on 'Headers': ` +
          `Invalid name`);
      }
      if (value !== undefined && /[\0\r\n]/.test(value)) {
        throw new TypeError(`Failed to execute '${where}' on 'Headers': ` +
          `Invalid value`);
      }
      if (this.#guard === 'immutable') {
        throw new TypeError(`Failed to execute '${where}' on 'Headers': ` +
          'Headers are immutable');
      }
      return key.toLowerCase();
    }
    append(name, value) {
      value = trimHttp(String(value));
      const key = this.#check(name, value, 'append');
      const old = this.#map.get(key);
      this.#map.set(key, old === undefined ? value : `${old}, ${value}`);
    }
    set(name, value) {
      value = trimHttp(String(value));
      this.#map.set(this.#check(name, value, 'set'), value);
    }
    delete(name) { this.#map.delete(this.#check(name, undefined, 'delete')); }
    get(name) {
      const key = String(name).toLowerCase();
      if (!kTokenRe.test(key)) {
        throw new TypeError("Failed to execute 'get' on 'Headers': " +
          'Invalid name');
      }
      const value = this.#map.get(key);
      return value === undefined ? null : value;
    }
    has(name) {
      const key = String(name).toLowerCase();
      if (!kTokenRe.test(key)) {
        throw new TypeError("Failed to execute 'has' on 'Headers': " +
          'Invalid name');
      }
      return this.#map.has(key);
    }
    forEach(callback, thisArg) {
      for (const [name, value] of this) {
        callback.call(thisArg, value, name, this);
      }
    }
    *entries() {
      const sorted = [...this.#map].sort(([a], [b]) =>
        (a < b ? -1 : a > b ? 1 : 0));
      for (const entry of sorted) yield entry;
    }
    *keys() { for (const [name] of this.entries()) yield name; }
    *values() { for (const [, value] of this.entries()) yield value; }
    [Symbol.iterator]() { return this.entries(); }
  }
  nameClass(Headers, 'Headers');

  // What Request and Response share: a body read once. `body` is null or
  // `{ type, read }` (a promise of its bytes), with `stream` once it is
  // one; `used` when a method read it without a stream.
  const bodyState = new WeakMap();

  // The body's stream, made from its bytes on first ask.
  function bodyStream(state) {
    if (!state.body) return null;
    if (!state.body.stream) {
      const { read } = state.body;
      let stream;
      if (state.used) {
        // Read already: a spent stream, locked as a read one is.
        stream = new (streamsOf().ReadableStream)({
          start(controller) { controller.close(); },
        });
        stream.getReader();
      } else {
        stream = bytesStream(read);
      }
      state.body = { ...state.body, stream };
    }
    return state.body.stream;
  }

  // A stream is disturbed once read or cancelled: the library keeps that
  // in a field of its own streams (a page can only fool its own world).
  const disturbed = (state) => !!state.body && (state.used ||
    (!!state.body.stream && state.body.stream._disturbed === true));

  function takeBody(owner) {
    const state = bodyState.get(owner);
    if (!state) return Promise.reject(new TypeError('Illegal invocation'));
    if (!state.body) return Promise.resolve(new Uint8Array(0));
    if (disturbed(state)) {
      return Promise.reject(new TypeError('Failed to execute on body: ' +
        'body stream already read'));
    }
    const { stream } = state.body;
    if (stream && stream.locked) {
      return Promise.reject(new TypeError('Failed to execute on body: ' +
        'body stream is locked'));
    }
    state.used = true;
    return stream ? readAll(stream) : state.body.read();
  }

  // A copy of `state` for a clone: a stream body is split in two.
  function cloneBody(state) {
    if (!state.body || !state.body.stream) {
      return { body: state.body, used: false };
    }
    const [mine, theirs] = state.body.stream.tee();
    state.body = { ...state.body, stream: mine };
    return { body: { ...state.body, stream: theirs }, used: false };
  }

  const bodyMethods = {
    get bodyUsed() {
      const state = bodyState.get(this);
      return !!state && disturbed(state);
    },
    get body() {
      const state = bodyState.get(this);
      return state ? bodyStream(state) : null;
    },
    arrayBuffer() { return takeBody(this).then((b) => b.slice().buffer); },
    text() { return takeBody(this).then((b) => decode(b, false, false)[0]); },
    json() {
      return takeBody(this).then((b) => JSON.parse(decode(b, false, false)[0]));
    },
    blob() {
      const type = this.headers.get('content-type') || '';
      return takeBody(this).then((b) => makeBlob(b.slice(), type));
    },
    formData() {
      const type = (this.headers.get('content-type') || '').toLowerCase();
      return takeBody(this).then((b) => {
        if (!type.startsWith('application/x-www-form-urlencoded')) {
          throw new TypeError('Failed to execute \'formData\': the body is ' +
            'not urlencoded form data');
        }
        const data = new FormData();
        for (const [name, value] of formParse(decode(b, false, false)[0])) {
          data.append(name, value);
        }
        return data;
      });
    },
  };
  function addBodyMethods(Class) {
    for (const name of Object.keys(Object.getOwnPropertyDescriptors(
      bodyMethods))) {
      Object.defineProperty(Class.prototype, name, {
        ...Object.getOwnPropertyDescriptor(bodyMethods, name),
        enumerable: true,
      });
    }
  }

  const kMethods = ['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT'];
  const kForbiddenMethods = ['CONNECT', 'TRACE', 'TRACK'];
  const kNoCorsMethods = ['GET', 'HEAD', 'POST'];
  const kModes = ['same-origin', 'no-cors', 'cors', 'navigate'];
  const kCredentials = ['omit', 'same-origin', 'include'];

  // A RequestInit member of an enum type, or `fallback` when absent.
  function enumMember(init, member, values, type, fallback) {
    if (init[member] === undefined) return fallback;
    const value = String(init[member]);
    if (!values.includes(value)) {
      throw new TypeError("Failed to construct 'Request': Failed to read " +
        `the '${member}' property from 'RequestInit': The provided value ` +
        `'${value}' is not a valid enum value of type ${type}.`);
    }
    return value;
  }

  let requestParts;
  const kReferrerPolicies = ['', 'no-referrer', 'no-referrer-when-downgrade',
    'same-origin', 'origin', 'strict-origin', 'origin-when-cross-origin',
    'strict-origin-when-cross-origin', 'unsafe-url'];

  class Request {
    #url; #method; #headers; #signal; #init; #mode; #credentials;
    #referrer = 'about:client'; #referrerPolicy = ''; #integrity = '';
    constructor(input, init = {}) {
      if (arguments.length < 1) {
        throw argumentsError("construct 'Request'", 1, 0);
      }
      init = init || {};
      const from = input instanceof Request ? input : null;
      if (from) {
        this.#url = from.#url;
      } else {
        const url = resolve(scalar(input));
        if (url === null) {
          throw new TypeError("Failed to construct 'Request': Failed to " +
            `parse URL from ${input}`);
        }
        const parts = parseUrl(url, undefined);
        if (parts && (parts[3] || parts[4])) {
          throw new TypeError("Failed to construct 'Request': Request " +
            'cannot be constructed from a URL that includes credentials: ' +
            url);
        }
        this.#url = url.replace(/#.*$/s, '');
      }
      let method = init.method !== undefined ? String(init.method)
        : from ? from.#method : 'GET';
      if (!kTokenRe.test(method)) {
        throw new TypeError("Failed to construct 'Request': " +
          `'${method}' is not a valid HTTP method.`);
      }
      if (kForbiddenMethods.includes(method.toUpperCase())) {
        throw new TypeError("Failed to construct 'Request': " +
          `'${method}' HTTP method is unsupported.`);
      }
      if (kMethods.includes(method.toUpperCase())) method = method.toUpperCase();
      this.#method = method;
      const mode = enumMember(init, 'mode', kModes, 'RequestMode',
        from ? from.#mode : 'cors');
      if (init.mode === 'navigate') {
        throw new TypeError("Failed to construct 'Request': Cannot " +
          "construct a Request with a RequestInit whose mode member is set " +
          "as 'navigate'.");
      }
      if (mode === 'no-cors' && !kNoCorsMethods.includes(method)) {
        throw new TypeError("Failed to construct 'Request': " +
          `'${method}' is unsupported in no-cors mode.`);
      }
      this.#mode = mode;
      this.#credentials = enumMember(init, 'credentials', kCredentials,
        'RequestCredentials', from ? from.#credentials : 'same-origin');
      this.#referrerPolicy = enumMember(init, 'referrerPolicy',
        kReferrerPolicies, 'ReferrerPolicy',
        from ? from.#referrerPolicy : '');
      this.#integrity = init.integrity !== undefined ? String(init.integrity)
        : from ? from.#integrity : '';
      if (init.referrer !== undefined) {
        const text = String(init.referrer);
        const referrer = text === '' ? '' : resolve(text);
        if (referrer === null) {
          throw new TypeError("Failed to construct 'Request': Referrer " +
            `'${text}' is not a valid URL.`);
        }
        this.#referrer = referrer;
      } else if (from) {
        this.#referrer = from.#referrer;
      }
      this.#headers = new Headers(init.headers !== undefined ? init.headers
        : from ? from.#headers : undefined);
      this.#signal = init.signal !== undefined ? init.signal
        : from ? from.#signal : null;
      let body = null;
      if (init.body !== undefined && init.body !== null) {
        if (method === 'GET' || method === 'HEAD') {
          throw new TypeError("Failed to construct 'Request': Request with " +
            'GET/HEAD method cannot have body.');
        }
        body = extract(init.body);
        if (body.stream && init.duplex !== 'half') {
          throw new TypeError("Failed to construct 'Request': The " +
            'duplex member must be specified for a request with a ' +
            'streaming body');
        }
        this.#init = init.body;
        if (body.type && !this.#headers.has('content-type')) {
          this.#headers.set('content-type', body.type);
        }
      } else if (from) {
        const state = bodyState.get(from);
        if (disturbed(state) || (state.body && state.body.stream &&
            state.body.stream.locked)) {
          throw new TypeError("Failed to construct 'Request': Cannot " +
            'construct a Request with a Request object that has already ' +
            'been used.');
        }
        body = state.body;
        this.#init = from.#init;
        if (body) state.used = true;
      }
      bodyState.set(this, { body, used: false });
    }
    static {
      requestParts = (request) => ({ url: request.#url,
        method: request.#method, headers: request.#headers,
        signal: request.#signal, init: request.#init, mode: request.#mode,
        credentials: request.#credentials, referrer: request.#referrer,
        referrerPolicy: request.#referrerPolicy,
        integrity: request.#integrity });
    }
    get url() { return this.#url; }
    get method() { return this.#method; }
    get headers() { return this.#headers; }
    get signal() { return this.#signal; }
    get credentials() { return this.#credentials; }
    get mode() { return this.#mode; }
    get cache() { return 'default'; }
    get redirect() { return 'follow'; }
    get referrer() { return this.#referrer; }
    get referrerPolicy() { return this.#referrerPolicy; }
    get integrity() { return this.#integrity; }
    get keepalive() { return false; }
    get destination() { return ''; }
    clone() {
      const state = bodyState.get(this);
      if (disturbed(state) || (state.body && state.body.stream &&
          state.body.stream.locked)) {
        throw new TypeError("Failed to execute 'clone' on 'Request': " +
          'Request body is already used');
      }
      const copy = new Request(this.#url, { method: this.#method,
        headers: this.#headers, signal: this.#signal, mode: this.#mode,
        credentials: this.#credentials, referrer: this.#referrer,
        referrerPolicy: this.#referrerPolicy, integrity: this.#integrity });
      bodyState.set(copy, cloneBody(state));
      copy.#init = this.#init;
      return copy;
    }
  }
  addBodyMethods(Request);
  nameClass(Request, 'Request');

  const kNullBodyStatus = [101, 103, 204, 205, 304];
  // The body bytes a fetch's stream holds before it asks for more.
  const kBodyQueue = 65536;
  const kRedirectStatus = [301, 302, 303, 307, 308];

  let makeResponse;

  class Response {
    #status; #statusText; #headers; #type = 'default'; #url = '';
    #redirected = false;
    constructor(body = null, init = {}) {
      init = init || {};
      const status = init.status === undefined ? 200 : Number(init.status);
      if (!(status >= 200 && status <= 599) || !Number.isInteger(status)) {
        throw new RangeError("Failed to construct 'Response': The status " +
          `provided (${init.status}) is outside the range [200, 599].`);
      }
      const statusText = init.statusText === undefined ? ''
        : String(init.statusText);
      if (/[^\t\x20-\x7E\x80-\xFF]/.test(statusText)) {
        throw new TypeError("Failed to construct 'Response': Invalid " +
          'statusText');
      }
      this.#status = status;
      this.#statusText = statusText;
      this.#headers = new Headers(init.headers);
      let extracted = null;
      if (body !== null && body !== undefined) {
        if (kNullBodyStatus.includes(status)) {
          throw new TypeError("Failed to construct 'Response': Response " +
            'with null body status cannot have body');
        }
        extracted = extract(body);
        if (extracted.type && !this.#headers.has('content-type')) {
          this.#headers.set('content-type', extracted.type);
        }
      }
      bodyState.set(this, { body: extracted, used: false });
    }
    static {
      // `bytes` a Uint8Array, a stream of the body, or null for none.
      makeResponse = (bytes, { status, statusText, headers, url,
        redirected, type = 'basic' }) => {
        const response = new Response(null, { status: 200 });
        response.#status = status;
        response.#statusText = statusText;
        response.#headers = headers;
        headersGuard(headers, 'immutable');
        response.#type = type;
        response.#url = url;
        response.#redirected = redirected;
        let body = null;
        if (isStream(bytes)) {
          body = { type: null, stream: bytes, read: () => readAll(bytes) };
        } else if (bytes !== null) {
          body = { type: null, read: () => Promise.resolve(bytes) };
        }
        bodyState.set(response, { body, used: false });
        return response;
      };
    }
    static error() {
      const response = makeResponse(null, { status: 0, statusText: '',
        headers: new Headers(), url: '', redirected: false });
      response.#type = 'error';
      return response;
    }
    static redirect(url, status = 302) {
      const target = resolve(scalar(url));
      if (target === null) {
        throw new TypeError("Failed to execute 'redirect' on 'Response': " +
          `Failed to parse URL from ${url}`);
      }
      if (!kRedirectStatus.includes(Number(status))) {
        throw new RangeError("Failed to execute 'redirect' on 'Response': " +
          'Invalid status code');
      }
      const response = new Response(null, { status: Number(status),
        headers: { location: target } });
      headersGuard(response.#headers, 'immutable');
      return response;
    }
    static json(data, init = {}) {
      const text = JSON.stringify(data);
      if (text === undefined) {
        throw new TypeError("Failed to execute 'json' on 'Response': The " +
          'data is not JSON serializable');
      }
      const headers = new Headers(init && init.headers);
      if (!headers.has('content-type')) {
        headers.set('content-type', 'application/json');
      }
      return new Response(text, { ...init, headers });
    }
    get type() { return this.#type; }
    get url() { return this.#url; }
    get redirected() { return this.#redirected; }
    get status() { return this.#status; }
    get ok() { return this.#status >= 200 && this.#status <= 299; }
    get statusText() { return this.#statusText; }
    get headers() { return this.#headers; }
    clone() {
      const state = bodyState.get(this);
      if (disturbed(state) || (state.body && state.body.stream &&
          state.body.stream.locked)) {
        throw new TypeError("Failed to execute 'clone' on 'Response': " +
          'Response body is already used');
      }
      const copy = new Response(null, { status: 200 });
      copy.#status = this.#status;
      copy.#statusText = this.#statusText;
      copy.#headers = new Headers(this.#headers);
      headersGuard(copy.#headers, this.#type === 'basic' ? 'immutable' : 'none');
      copy.#type = this.#type;
      copy.#url = this.#url;
      copy.#redirected = this.#redirected;
      bodyState.set(copy, cloneBody(state));
      return copy;
    }
  }
  addBodyMethods(Response);
  nameClass(Response, 'Response');

  // Reads a header list the loader answered into Headers.
  function headersOf(lines) {
    const headers = new Headers();
    for (const [name, value] of lines || []) {
      try {
        headers.append(name, value);
      } catch {
        // A line no page may see is left out.
      }
    }
    return headers;
  }

  function abortError(signal) {
    return signal && signal.reason !== undefined ? signal.reason
      : domException('The user aborted a request.', 'AbortError');
  }

  function fetch(input, init = undefined) {
    let request;
    try {
      if (arguments.length < 1) {
        throw argumentsError(`execute 'fetch' on '${scopeName}'`, 1, 0);
      }
      request = new Request(input, init);
    } catch (error) {
      return Promise.reject(error);
    }
    const { url, method, headers, signal, init: bodyInit, mode,
      credentials, referrer, referrerPolicy,
      integrity } = requestParts(request);
    if (signal && signal.aborted) return Promise.reject(abortError(signal));
    return new Promise((resolvePromise, reject) => {
      let settled = false;
      const settle = (fn, value) => {
        if (settled) return;
        settled = true;
        fn(value);
      };
      // A frame's loader hands the body over piece by piece (a worker's
      // answers it whole): the page's queue holds up to kBodyQueue bytes
      // before the next piece is asked for.
      // A body with an integrity to match comes whole, once checked.
      const pieceByPiece = typeof load.resume === 'function' && !integrity;
      let id;
      let controller = null;
      let paused = false;
      const stop = () => {
        controller = null;
        if (id !== undefined && pieceByPiece) load.cancel(id);
      };
      const pieces = (piece, error) => {
        if (controller === null) return;
        if (piece === null) {
          const ending = controller;
          controller = null;
          try {
            if (error) {
              ending.error(new TypeError(error));
            } else {
              ending.close();
              if (ending.byobRequest) ending.byobRequest.respond(0);
            }
          } catch {
            // Cancelled meanwhile.
          }
          return;
        }
        if (piece.length) controller.enqueue(piece);
        if (controller.desiredSize > 0) {
          load.resume(id);
        } else {
          paused = true;
        }
      };
      const bodyOfPieces = () => new (streamsOf().ReadableStream)({
        type: 'bytes',
        start(c) { controller = c; },
        pull() {
          if (paused) {
            paused = false;
            load.resume(id);
          }
        },
        cancel() { stop(); },
      }, { highWaterMark: kBodyQueue });
      if (signal && typeof signal.addEventListener === 'function') {
        signal.addEventListener('abort', () => {
          const error = abortError(signal);
          settle(reject, error);
          const ending = controller;
          stop();
          if (ending) {
            try {
              ending.error(error);
            } catch {
              // Closed meanwhile.
            }
          }
        }, { once: true });
      }
      if (url.startsWith('blob:')) {
        const found = method === 'GET' ? lookupBlob(url) : null;
        if (!found) {
          settle(reject, new TypeError('Failed to fetch'));
          return;
        }
        const bytes = new Uint8Array(found[0]);
        const lines = [['content-length', String(bytes.length)]];
        if (found[1]) lines.push(['content-type', found[1]]);
        settle(resolvePromise, makeResponse(bytes, { status: 200,
          statusText: 'OK', headers: headersOf(lines), url,
          redirected: false }));
        return;
      }
      const send = (bytes, type, pull) => {
        if (settled) return;
        if (type && !headers.has('content-type')) {
          headers.set('content-type', type);
        }
        id = load(url, method, [...headers], bytes,
          (error, status, statusText, lines, text, buffer, finalUrl, type) => {
            if (error) {
              settle(reject, new TypeError(error));
              return;
            }
            const opaque = type === 'opaque';
            let body = null;
            if (buffer instanceof ArrayBuffer) {
              body = new Uint8Array(buffer);
            } else if (!opaque && !kNullBodyStatus.includes(status) &&
                method !== 'HEAD' && !settled) {
              body = bodyOfPieces();
            } else {
              stop();
            }
            settle(resolvePromise, makeResponse(opaque ? null : body,
              { status, statusText, headers: headersOf(lines),
                url: finalUrl, redirected: !opaque && finalUrl !== url,
                type }));
          }, mode, credentials, pieceByPiece ? pieces : undefined,
          referrer, referrerPolicy, integrity, pull);
      };
      const state = bodyState.get(request);
      if (!state.body) {
        send(null, null);
        return;
      }
      state.used = true;
      if (state.body.stream && pieceByPiece) {
        // A stream body goes up as the stream gives it, a chunk at a time;
        // one that is no Uint8Array, or the stream's error, fails the
        // request.
        const reader = state.body.stream.getReader();
        const failed = () => {
          reader.cancel().catch(() => {});
          load.upload(id, null, true);
        };
        send(null, state.body.type, () => {
          reader.read().then(({ value, done }) => {
            if (done) load.upload(id, null);
            else if (value instanceof Uint8Array) load.upload(id, value);
            else failed();
          }, () => load.upload(id, null, true));
        });
        return;
      }
      // Elsewhere a stream body is read whole first: the upload takes its
      // bytes at once.
      state.body.read().then((bytes) => send(bytes, state.body.type))
        .catch((error) => settle(reject, error instanceof Error ? error
          : new TypeError('Failed to fetch')));
    });
  }

  // --- crypto ------------------------------------------------------------

  const kIntegerArrays = [Int8Array, Uint8Array, Uint8ClampedArray,
    Int16Array, Uint16Array, Int32Array, Uint32Array, BigInt64Array,
    BigUint64Array];

  class Crypto {
    getRandomValues(array) {
      if (!isView(array)) {
        throw new TypeError("Failed to execute 'getRandomValues' on " +
          "'Crypto': parameter 1 is not of type 'ArrayBufferView'.");
      }
      if (!kIntegerArrays.some((Class) => array instanceof Class)) {
        throw domException("Failed to execute 'getRandomValues' on " +
          "'Crypto': The provided ArrayBufferView is of type " +
          `'${Object.prototype.toString.call(array).slice(8, -1)}', which ` +
          'is not an integer array type.', 'TypeMismatchError');
      }
      if (array.byteLength > 65536) {
        throw domException("Failed to execute 'getRandomValues' on " +
          `'Crypto': The ArrayBufferView's byte length (${array.byteLength})` +
          ' exceeds the number of bytes of entropy available via this API ' +
          '(65536).', 'QuotaExceededError');
      }
      if (!random(array)) {
        throw domException('The random source failed.', 'OperationError');
      }
      return array;
    }
    randomUUID() {
      const id = uuid();
      if (id === null) {
        throw domException('The random source failed.', 'OperationError');
      }
      return id;
    }
  }
  nameClass(Crypto, 'Crypto');
  const crypto = Reflect.construct(Object, [], Crypto);

  for (const [name, value] of Object.entries({
    URL, URLSearchParams, TextEncoder, TextDecoder, Blob, File, FileList,
    DataTransfer, DataTransferItem, FormData, Headers, Request, Response,
    Crypto,
  })) {
    expose(name, value);
  }
  for (const name of kStreamNames) {
    exposeLazily(name, () => streamsOf()[name]);
  }
  if (typeof global.HTMLFormElement === 'function') {
    exposeLazily('FormDataEvent', formDataEventClass);
  }
  expose('atob', atob);
  expose('btoa', btoa);
  Object.defineProperty(global, 'crypto', {
    get() { return crypto; }, configurable: true, enumerable: true,
  });
  if (load) expose('fetch', fetch);

  // A file as a record for the document: a chosen file keeps its path, a
  // script's has none, so its bytes go along.
  const fileRecord = (file) => {
    const path = chosenPaths.get(file);
    const record = { path: path ?? '', name: file.name, type: file.type,
      size: file.size, lastModified: file.lastModified,
      relativePath: file.webkitRelativePath };
    if (path === undefined) record.bytes = Array.from(blobBytes(file));
    return record;
  };

  // page_data.cc names these members for the stand-in a world's other
  // globals get while these wait for their first read.
  return Object.freeze({
    extractBody: (value) => {
      const body = extract(value);
      return body.read().then((bytes) => ({ bytes, type: body.type || '' }));
    },
    isBlob: (value) => value instanceof Blob,
    // The world's own ProgressEvent and fetch, whatever its global holds
    // now.
    progressEventClass: progressEventOfWorld,
    fetch: load ? fetch : undefined,
    // A file's path when a chooser gave it, "" for any other blob,
    // undefined for what is no blob.
    pathOfFile: (value) => (value instanceof Blob
      ? chosenPaths.get(value) ?? '' : undefined),
    makeBlob: (bytes, type) => makeBlob(new Uint8Array(bytes).slice(), type),
    readObjectUrl: (url) => lookupBlob(String(url)),
    makeFileList,
    makeDropTransfer,
    setDroppedHandleMaker: (make) => { droppedHandleOf = make; },
    isFileList,
    // A file list's files as records for a file input: a chosen file keeps
    // its path, a script's has none.
    fileRecordsOf: (list) => Array.from(list, fileRecord),
    // A submission's entry list, made as `new FormData(form, submitter)`
    // makes it (its `formdata` listeners change it): [name, text] or
    // [name, file record] each; null while the form's list is being made
    // already.
    submissionEntries: (form, submitter) => {
      if (constructingForms.has(form)) return null;
      return formList(new FormData(form, submitter ?? undefined)).map(
        ([name, value]) => [name, typeof value === 'string' ? value
          : 'foreign' in value
            ? { path: '', name: value.name, type: value.type, bytes: [] }
            : fileRecord(value)]);
    },
  });
});
