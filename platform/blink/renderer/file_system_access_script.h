#ifndef PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_SCRIPT_H_
#define PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_SCRIPT_H_

namespace blink {

// Made once per world of a document (and per dedicated worker) with the
// native `call(operation, arguments, bytes, callback)` and `natives`: the
// world's page-data helpers (none in a worker), the host-object natives
// and whether it is a worker's; puts the handle classes on the global and,
// in a window, the pickers beside them, and gives dropped items their
// handles. The operations and statuses are the browser interface's.
//
// Handles are host objects: a clone carries the token the browser sealed
// for the handle (never a path), and the copy asks the browser for a handle
// of its own world's connection on its first call; the browser opens the
// token only for the origin it sealed it for.
inline constexpr char kFileSystemAccessSource[] = R"((function(call, natives) {
  'use strict';
  const helpers = natives.helpers;
  const PICK = 0, QUERY = 1, REQUEST = 2, GET_FILE = 3, CREATE_WRITABLE = 4,
      WRITE = 5, SEEK = 6, TRUNCATE = 7, CLOSE = 8, ABORT = 9, ENTRIES = 10,
      GET_CHILD = 11, REMOVE = 12, RESOLVE = 13, SAME = 14, MOVE = 15,
      REMOVE_SELF = 16, DROPPED = 17, RESTORE = 18;
  const kFileKind = 5, kDirectoryKind = 6;
  // A service worker's scope has no DOMException: its errors are named
  // errors, as its own are.
  const DOMException = globalThis.DOMException || class extends Error {
    constructor(message = '', name = 'Error') {
      super(String(message));
      Object.defineProperty(this, 'name', {value: String(name),
        configurable: true, writable: true});
    }
  };
  const ERRORS = [null, 'NotAllowedError', 'AbortError', 'NotFoundError',
    'TypeMismatchError', 'InvalidModificationError', null, 'SecurityError',
    'InvalidStateError', 'NotReadableError', 'NoModificationAllowedError'];
  const ask = (operation, args, bytes = null) => new Promise(
      (resolve, reject) => call(operation, args.map(String), bytes,
          (status, values, data) => {
            if (status === 0) {
              resolve({values, data});
            } else if (ERRORS[status]) {
              reject(new DOMException(values[0], ERRORS[status]));
            } else {
              reject(new TypeError(values[0]));
            }
          }));
  const failed = (method, type, why) => new TypeError(
      `Failed to execute '${method}' on '${type}': ${why}`);
  const kToken = Symbol('handle');
  const kRevive = Symbol('revive');
  // A handle's id on this world's connection, and each id's token; a copy
  // holds only its token until its first call asks for an id.
  const ids = new WeakMap();
  const tokens = new Map();
  const stored = new WeakMap();
  const restoring = new WeakMap();
  let kindOf;
  let nameOf;
  let rename;
  const idFor = (handle) => {
    const id = ids.get(handle);
    if (id !== undefined || !stored.has(handle)) return Promise.resolve(id);
    let waiting = restoring.get(handle);
    if (!waiting) {
      waiting = ask(RESTORE, [stored.get(handle), kindOf(handle)]).then(
          ({values}) => {
            ids.set(handle, values[0]);
            tokens.set(values[0], values[3]);
            rename(handle, values[2]);
            stored.delete(handle);
            restoring.delete(handle);
            return values[0];
          }, (error) => {
            restoring.delete(handle);
            throw error;
          });
      restoring.set(handle, waiting);
    }
    return waiting;
  };
  // A worker has no user activation: what would ask the user fails there
  // (the page's own activation is not the worker's).
  const askUnprompted = (id, mode, error, message) =>
    ask(QUERY, [id, mode]).then((answer) => {
      if (answer.values[0] === 'prompt') throw new DOMException(message, error);
      return answer;
    });
  // `run(...ids)` once every handle has its id.
  const withIds = (handles, run) =>
    Promise.all(handles.map(idFor)).then((list) => run(...list));
  const modeOf = (method, type, descriptor) => {
    const mode = descriptor && descriptor.mode !== undefined ?
        String(descriptor.mode) : 'read';
    if (mode !== 'read' && mode !== 'readwrite') {
      throw failed(method, type, `The provided value '${mode}' is not a ` +
          "valid enum value of type FileSystemPermissionMode.");
    }
    return mode;
  };
  const guard = (run) => {
    try {
      return run();
    } catch (error) {
      return Promise.reject(error);
    }
  };
  const needName = (method, type, args) => {
    if (args.length < 1) {
      throw failed(method, type, '1 argument required, but only 0 present.');
    }
    return String(args[0]);
  };
  const make = (id, kind, name, token) => {
    tokens.set(id, token);
    return kind === 'directory' ?
      new FileSystemDirectoryHandle(kToken, id, name) :
      new FileSystemFileHandle(kToken, id, name);
  };
  const handlesOf = (values) => {
    const handles = [];
    for (let i = 0; i + 3 < values.length; i += 4) {
      handles.push(make(values[i], values[i + 1], values[i + 2],
          values[i + 3]));
    }
    return handles;
  };
  const hostBase = class { constructor(o) { return o; } };

  class FileSystemHandle extends hostBase {
    #kind;
    #name;
    constructor(token, id, kind, name) {
      if (token === kRevive) {
        super(id);
      } else if (token !== kToken || !new.target ||
          new.target === FileSystemHandle) {
        throw new TypeError('Illegal constructor');
      } else {
        super(natives.hostObject(kind === 'directory' ? kDirectoryKind :
          kFileKind, new.target.prototype));
        ids.set(this, id);
      }
      this.#kind = kind;
      this.#name = name;
    }
    static {
      kindOf = (handle) => handle.#kind;
      nameOf = (handle) => handle.#name;
      rename = (handle, name) => { handle.#name = name; };
    }
    get kind() { return this.#kind; }
    get name() { return this.#name; }
    isSameEntry(other) {
      return guard(() => {
        if (!(other instanceof FileSystemHandle)) {
          throw failed('isSameEntry', 'FileSystemHandle', "parameter 1 is " +
              "not of type 'FileSystemHandle'.");
        }
        return withIds([this, other], (id, otherId) => ask(SAME, [id, otherId]))
            .then(({values}) => values[0] === '1');
      });
    }
    queryPermission(descriptor = {}) {
      return guard(() => {
        const mode = modeOf('queryPermission', 'FileSystemHandle', descriptor);
        return withIds([this], (id) => ask(QUERY, [id, mode]))
            .then(({values}) => values[0]);
      });
    }
    requestPermission(descriptor = {}) {
      return guard(() => {
        const mode = modeOf('requestPermission', 'FileSystemHandle',
            descriptor);
        return withIds([this], (id) => natives.worker ?
          askUnprompted(id, mode, 'SecurityError', 'User activation is ' +
              'required to request permissions.') :
          ask(REQUEST, [id, mode])).then(({values}) => values[0]);
      });
    }
    // move(newName), move(directory) or move(directory, newName).
    move(...args) {
      return guard(() => {
        if (args.length < 1) {
          throw failed('move', 'FileSystemHandle',
              '1 argument required, but only 0 present.');
        }
        const into = args[0] instanceof FileSystemDirectoryHandle ?
          args[0] : null;
        const name = into ? (args.length > 1 ? String(args[1]) : null) :
          String(args[0]);
        return withIds(into ? [this, into] : [this], (id, intoId) =>
          ask(MOVE, [id, into ? intoId : '', name === null ? '0' : '1',
            name === null ? '' : name]))
            .then(({values}) => {
              this.#name = values[0];
              // Handles that moved carry tokens of where they are now.
              for (let i = 1; i + 1 < values.length; i += 2) {
                tokens.set(values[i], values[i + 1]);
              }
            });
      });
    }
    remove(options = {}) {
      return guard(() => withIds([this], (id) => ask(REMOVE_SELF, [id,
        options && options.recursive ? '1' : '0'])).then(() => undefined));
    }
  }

  const bytesOf = async (data) => {
    if (typeof data === 'string') return new TextEncoder().encode(data);
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    if (ArrayBuffer.isView(data)) {
      return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    }
    if (data && typeof data.arrayBuffer === 'function') {
      return new Uint8Array(await data.arrayBuffer());
    }
    throw failed('write', 'FileSystemWritableFileStream', 'The provided ' +
        "value is not of type '(ArrayBuffer or ArrayBufferView or Blob or " +
        "USVString or WriteParams)'.");
  };
  const position = (value, what) => {
    const n = Number(value);
    if (!Number.isFinite(n) || n < 0) {
      throw failed('write', 'FileSystemWritableFileStream',
          `Invalid ${what}.`);
    }
    return String(Math.trunc(n));
  };

  class FileSystemWritableFileStream {
    #writer;
    #queue = Promise.resolve();
    #closed = false;
    constructor(token, writer) {
      if (token !== kToken) throw new TypeError('Illegal constructor');
      this.#writer = writer;
    }
    get locked() { return false; }
    // Calls run in order, each after the one before.
    #then(run) {
      const next = this.#queue.then(() => {
        if (this.#closed) {
          throw new TypeError('Cannot write to a CLOSED writable stream');
        }
        return run();
      });
      this.#queue = next.catch(() => {});
      return next;
    }
    write(data) {
      return this.#then(async () => {
        if (data && typeof data === 'object' && !ArrayBuffer.isView(data) &&
            !(data instanceof ArrayBuffer) && 'type' in data) {
          const type = String(data.type);
          if (type === 'seek') {
            await ask(SEEK, [this.#writer, position(data.position,
                'position')]);
            return undefined;
          }
          if (type === 'truncate') {
            await ask(TRUNCATE, [this.#writer, position(data.size, 'size')]);
            return undefined;
          }
          if (type !== 'write') {
            throw failed('write', 'FileSystemWritableFileStream',
                `The provided value '${type}' is not a valid enum value of ` +
                'type WriteCommandType.');
          }
          const at = data.position === undefined || data.position === null ?
              '' : position(data.position, 'position');
          await ask(WRITE, [this.#writer, at], await bytesOf(data.data));
          return undefined;
        }
        await ask(WRITE, [this.#writer, ''], await bytesOf(data));
        return undefined;
      });
    }
    seek(at) { return this.write({type: 'seek', position: at}); }
    truncate(size) { return this.write({type: 'truncate', size}); }
    close() {
      return this.#then(async () => {
        this.#closed = true;
        await ask(CLOSE, [this.#writer]);
      });
    }
    abort() {
      return this.#then(async () => {
        this.#closed = true;
        await ask(ABORT, [this.#writer]);
      });
    }
  }

  class FileSystemFileHandle extends FileSystemHandle {
    constructor(token, id, name) { super(token, id, 'file', name); }
    getFile() {
      return withIds([this], (id) => ask(GET_FILE, [id]))
          .then(({values, data}) => new File([data], values[0],
              {type: values[1], lastModified: Number(values[2])}));
    }
    createWritable(options = {}) {
      const keep = !!(options && options.keepExistingData);
      return withIds([this], (id) => (natives.worker ?
        askUnprompted(id, 'readwrite', 'NotAllowedError', 'The request is ' +
            'not allowed by the user agent or the platform in the current ' +
            'context.') : Promise.resolve())
          .then(() => ask(CREATE_WRITABLE, [id, keep ? '1' : '0'])))
          .then(({values}) =>
            new FileSystemWritableFileStream(kToken, values[0]));
    }
  }

  class FileSystemDirectoryHandle extends FileSystemHandle {
    constructor(token, id, name) { super(token, id, 'directory', name); }
    async * entries() {
      const {values} = await withIds([this], (id) => ask(ENTRIES, [id]));
      for (const handle of handlesOf(values)) yield [handle.name, handle];
    }
    async * keys() {
      for await (const [name] of this.entries()) yield name;
    }
    async * values() {
      for await (const [, handle] of this.entries()) yield handle;
    }
    [Symbol.asyncIterator]() { return this.entries(); }
    #child(method, kind, args) {
      return guard(() => {
        const name = needName(method, 'FileSystemDirectoryHandle', args);
        const options = args[1];
        const create = !!(options && options.create);
        return withIds([this], (id) => ask(GET_CHILD, [id, name, kind,
          create ? '1' : '0'])).then(({values}) => handlesOf(values)[0]);
      });
    }
    getFileHandle(...args) {
      return this.#child('getFileHandle', 'file', args);
    }
    getDirectoryHandle(...args) {
      return this.#child('getDirectoryHandle', 'directory', args);
    }
    removeEntry(...args) {
      return guard(() => {
        const name = needName('removeEntry', 'FileSystemDirectoryHandle',
            args);
        const recursive = !!(args[1] && args[1].recursive);
        return withIds([this], (id) => ask(REMOVE, [id, name,
          recursive ? '1' : '0'])).then(() => undefined);
      });
    }
    resolve(possibleDescendant) {
      return guard(() => {
        if (!(possibleDescendant instanceof FileSystemHandle)) {
          throw failed('resolve', 'FileSystemDirectoryHandle', "parameter 1 " +
              "is not of type 'FileSystemHandle'.");
        }
        return withIds([this, possibleDescendant], (id, other) =>
          ask(RESOLVE, [id, other])).then(({values}) => values[0] === '1' ? values.slice(1) : null);
      });
    }
  }

  const kWellKnown = ['desktop', 'documents', 'downloads', 'music',
    'pictures', 'videos'];
  // The common part of the pickers' arguments.
  const pickerArgs = (method, options, kind, multiple, mode) => {
    if (options !== undefined && options !== null &&
        typeof options !== 'object') {
      throw failed(method, 'Window', "The provided value is not of type '" +
          (kind === 'directory' ? 'DirectoryPickerOptions' :
            kind === 'save' ? 'SaveFilePickerOptions' :
              'OpenFilePickerOptions') + "'.");
    }
    const o = options || {};
    let startIn = '';
    if (o.startIn instanceof FileSystemHandle) {
      startIn = o.startIn;  // its id is asked for just before the pick
    } else if (o.startIn !== undefined) {
      startIn = String(o.startIn);
      if (!kWellKnown.includes(startIn)) {
        throw failed(method, 'Window', `The provided value '${startIn}' is ` +
            'not a valid enum value of type WellKnownDirectory.');
      }
    }
    const args = [kind, multiple ? '1' : '0', mode,
      o.id === undefined ? '' : String(o.id), startIn,
      o.suggestedName === undefined || o.suggestedName === null ? '' :
        String(o.suggestedName),
      o.excludeAcceptAllOption ? '1' : '0'];
    for (const type of (kind === 'directory' ? [] : o.types || [])) {
      args.push(type && type.description !== undefined ?
        String(type.description) : '');
      const accept = (type && type.accept) || {};
      for (const mime of Object.keys(accept)) {
        const list = accept[mime];
        for (const extension of (Array.isArray(list) ? list : [list])) {
          const text = String(extension);
          if (!/^\.[a-zA-Z0-9+_.-]{1,15}$/.test(text)) {
            throw failed(method, 'Window', `Extension '${text}' contains ` +
                'invalid characters.');
          }
          args.push(text);
        }
      }
      args.push('');
    }
    if (o.excludeAcceptAllOption && args.length === 7) {
      throw failed(method, 'Window', 'Need at least one accepted type.');
    }
    return args;
  };

  // The pick, once a handle given as `startIn` has its id.
  const pick = (args) => {
    const start = args[4];
    if (!(start instanceof FileSystemHandle)) return ask(PICK, args);
    return idFor(start).then((id) => 'h:' + id, () => '').then((id) => {
      args[4] = id;
      return ask(PICK, args);
    });
  };
  // A clone holds the handle's name and token; a copy is of its world's
  // class, and the browser gives it an id when it first calls.
  const write = (handle) => {
    const id = ids.get(handle);
    const token = id !== undefined ? tokens.get(id) : stored.get(handle);
    if (!token) {
      throw new DOMException('A FileSystemHandle could not be cloned.',
          'DataCloneError');
    }
    return [{name: nameOf(handle), token}, undefined];
  };
  const revive = (type) => (handle, facts) => {
    if (!facts || typeof facts.name !== 'string' ||
        typeof facts.token !== 'string' || !facts.token ||
        facts.token.length > 16384) {
      throw new TypeError('not a file-system handle');
    }
    Reflect.construct(type, [kRevive, handle, facts.name], type);
    stored.set(handle, facts.token);
  };
  if (natives.registerHost) {
    natives.registerHost(kFileKind, FileSystemFileHandle.prototype, write,
        revive(FileSystemFileHandle));
    natives.registerHost(kDirectoryKind, FileSystemDirectoryHandle.prototype,
        write, revive(FileSystemDirectoryHandle));
  }

  if (helpers && typeof helpers.setDroppedHandleMaker === 'function') {
    helpers.setDroppedHandleMaker((token) => ask(DROPPED, [token])
        .then(({values}) => handlesOf(values)[0]));
  }
  const define = (name, value) => Object.defineProperty(globalThis, name,
      {value, writable: true, configurable: true});
  define('FileSystemHandle', FileSystemHandle);
  define('FileSystemFileHandle', FileSystemFileHandle);
  define('FileSystemDirectoryHandle', FileSystemDirectoryHandle);
  define('FileSystemWritableFileStream', FileSystemWritableFileStream);
  if (natives.worker) return;
  define('showOpenFilePicker', function showOpenFilePicker(options) {
    return guard(() => pick(pickerArgs('showOpenFilePicker', options,
        'open', !!(options && options.multiple), 'read'))
        .then(({values}) => handlesOf(values)));
  });
  define('showSaveFilePicker', function showSaveFilePicker(options) {
    return guard(() => pick(pickerArgs('showSaveFilePicker', options,
        'save', false, 'readwrite'))
        .then(({values}) => handlesOf(values)[0]));
  });
  define('showDirectoryPicker', function showDirectoryPicker(options) {
    return guard(() => pick(pickerArgs('showDirectoryPicker', options,
        'directory', false, modeOf('showDirectoryPicker', 'Window', options)))
        .then(({values}) => handlesOf(values)[0]));
  });
}))";

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_SCRIPT_H_
