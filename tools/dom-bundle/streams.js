// A world's stream classes: the streams library's, and the compression
// and text streams over them. The library is the standard's reference
// behaviour; the codec is the host's (zlib), so a chunk of compressed
// input turns into output only as the reader asks for it, a piece at a
// time.
import {
  ByteLengthQueuingStrategy, CountQueuingStrategy, ReadableByteStreamController,
  ReadableStream, ReadableStreamBYOBReader, ReadableStreamBYOBRequest,
  ReadableStreamDefaultController, ReadableStreamDefaultReader,
  TransformStream, TransformStreamDefaultController, WritableStream,
  WritableStreamDefaultController, WritableStreamDefaultWriter,
} from 'web-streams-polyfill';

// The most output one read of a compression stream gives.
const kPiece = 65536;

function nameClass(Class, tag) {
  Object.defineProperty(Class.prototype, Symbol.toStringTag,
    { value: tag, configurable: true });
}

function bufferBytes(chunk) {
  if (ArrayBuffer.isView(chunk)) {
    return new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.byteLength);
  }
  if (chunk instanceof ArrayBuffer) return new Uint8Array(chunk);
  return null;
}

// A readable and a writable side over one codec. A write is taken once
// the codec has used its input up; the codec makes output only while
// the reader pulls, so output waiting in memory stays one piece.
function codecPair(host, format, inflate, where) {
  const name = String(format);
  const handle = host.zlib(name, inflate);
  if (handle === null) {
    throw new TypeError(`Failed to construct '${where}': The provided ` +
      `value '${name}' is not a valid enum value of type CompressionFormat.`);
  }
  let taking = null;
  let closing = null;
  let wake = null;
  let readableController;
  let writableController;
  const rouse = () => {
    const resume = wake;
    wake = null;
    if (resume) resume();
  };
  const fail = (error) => {
    for (const waiting of [taking, closing]) {
      if (waiting) waiting.reject(error);
    }
    taking = closing = null;
    try {
      writableController.error(error);
    } catch {
      // Already errored or closed.
    }
    rouse();
  };
  const readable = new ReadableStream({
    start(controller) { readableController = controller; },
    async pull(controller) {
      for (;;) {
        let out;
        try {
          out = host.zlibPull(handle, kPiece, closing !== null);
        } catch (error) {
          fail(error);
          throw error;
        }
        if (out !== null) {
          controller.enqueue(out);
          return;
        }
        if (closing) {
          controller.close();
          closing.resolve();
          closing = null;
          return;
        }
        if (taking) {
          taking.resolve();
          taking = null;
        }
        await new Promise((resolve) => { wake = resolve; });
      }
    },
    cancel(reason) { fail(reason); },
  }, { highWaterMark: 0 });
  const writable = new WritableStream({
    start(controller) { writableController = controller; },
    write(chunk) {
      const bytes = bufferBytes(chunk);
      if (!bytes) {
        const error = new TypeError('The provided value is not of type ' +
          "'(ArrayBuffer or ArrayBufferView)'.");
        readableController.error(error);
        throw error;
      }
      host.zlibPush(handle, bytes);
      return new Promise((resolve, reject) => {
        taking = { resolve, reject };
        rouse();
      });
    },
    close() {
      return new Promise((resolve, reject) => {
        closing = { resolve, reject };
        rouse();
      });
    },
    abort(reason) {
      try {
        readableController.error(reason);
      } catch {
        // Already closed.
      }
    },
  }, { highWaterMark: 1 });
  return { readable, writable };
}

export function interfaces(host) {
  class CompressionStream {
    #pair;
    constructor(format) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'CompressionStream': 1 " +
          'argument required, but only 0 present.');
      }
      this.#pair = codecPair(host, format, false, 'CompressionStream');
    }
    get readable() { return this.#pair.readable; }
    get writable() { return this.#pair.writable; }
  }
  nameClass(CompressionStream, 'CompressionStream');

  class DecompressionStream {
    #pair;
    constructor(format) {
      if (arguments.length < 1) {
        throw new TypeError("Failed to construct 'DecompressionStream': 1 " +
          'argument required, but only 0 present.');
      }
      this.#pair = codecPair(host, format, true, 'DecompressionStream');
    }
    get readable() { return this.#pair.readable; }
    get writable() { return this.#pair.writable; }
  }
  nameClass(DecompressionStream, 'DecompressionStream');

  class TextEncoderStream {
    #transform;
    constructor() {
      const encoder = new host.TextEncoder();
      // A high surrogate ending a chunk waits for the low one in the next.
      let pending = '';
      this.#transform = new TransformStream({
        transform(chunk, controller) {
          let text = pending + String(chunk);
          pending = '';
          const last = text.charCodeAt(text.length - 1);
          if (last >= 0xD800 && last <= 0xDBFF) {
            pending = text.slice(-1);
            text = text.slice(0, -1);
          }
          if (text) controller.enqueue(encoder.encode(text));
        },
        flush(controller) {
          if (pending) controller.enqueue(new Uint8Array([0xEF, 0xBF, 0xBD]));
        },
      });
    }
    get encoding() { return 'utf-8'; }
    get readable() { return this.#transform.readable; }
    get writable() { return this.#transform.writable; }
  }
  nameClass(TextEncoderStream, 'TextEncoderStream');

  class TextDecoderStream {
    #decoder;
    #transform;
    constructor(label = undefined, options = undefined) {
      const decoder = new host.TextDecoder(label, options);
      this.#decoder = decoder;
      this.#transform = new TransformStream({
        transform(chunk, controller) {
          const bytes = bufferBytes(chunk);
          if (!bytes) {
            throw new TypeError("Failed to execute 'decode' on " +
              "'TextDecoder': The provided value is not of type " +
              "'(ArrayBuffer or ArrayBufferView)'.");
          }
          const text = decoder.decode(bytes, { stream: true });
          if (text) controller.enqueue(text);
        },
        flush(controller) {
          const text = decoder.decode();
          if (text) controller.enqueue(text);
        },
      });
    }
    get encoding() { return this.#decoder.encoding; }
    get fatal() { return this.#decoder.fatal; }
    get ignoreBOM() { return this.#decoder.ignoreBOM; }
    get readable() { return this.#transform.readable; }
    get writable() { return this.#transform.writable; }
  }
  nameClass(TextDecoderStream, 'TextDecoderStream');

  return {
    ReadableStream, ReadableStreamDefaultReader, ReadableStreamBYOBReader,
    ReadableStreamBYOBRequest, ReadableStreamDefaultController,
    ReadableByteStreamController, WritableStream, WritableStreamDefaultWriter,
    WritableStreamDefaultController, TransformStream,
    TransformStreamDefaultController, ByteLengthQueuingStrategy,
    CountQueuingStrategy, CompressionStream, DecompressionStream,
    TextEncoderStream, TextDecoderStream,
  };
}
