// Module code every process with Node.js shares, run before the process's
// own start-up bundle. Called as a function of Node's `process` object and
// its built-in `require`; installs the archive layer and returns what the
// start-up bundles use of it.
'use strict';

const EventEmitter = require('events');
const fs = require('fs');
const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// Paths that pass through a packed archive ("app.tova") behave as
// directories for require, fs and child_process. Reads go through the
// archive's descriptor; data of a checked archive is checked before any
// byte of it is handed out; writes fail as on a read-only file system.
function installArchiveSupport(binding) {
  const { Archive, splitPath } = binding;
  // Loaded on the first check of a block.
  let crypto = null;
  const childProcess = require('child_process');
  const { Buffer } = require('buffer');
  const url = require('url');

  const kFile = 1;
  const kDirectory = 2;
  const kLink = 3;
  const kLinksFollowed = 64;
  const kErrors = {
    ENOENT: [-2, 'no such file or directory'],
    EBADF: [-9, 'bad file descriptor'],
    ENOTDIR: [-20, 'not a directory'],
    EISDIR: [-21, 'illegal operation on a directory'],
    EROFS: [-30, 'read-only file system'],
  };

  const archives = new Map();
  function getArchive(archivePath) {
    let archive = archives.get(archivePath);
    if (archive === undefined) {
      try {
        archive = new Archive(archivePath);
      } catch {
        return null;
      }
      archives.set(archivePath, archive);
    }
    return archive;
  }

  function toPathString(p) {
    if (typeof p === 'string') {
      return p;
    }
    if (Buffer.isBuffer(p)) {
      return p.toString();
    }
    if (p instanceof URL && p.protocol === 'file:') {
      return url.fileURLToPath(p);
    }
    return null;
  }

  // The archive at `archivePath`, or null where none is: nothing there, a
  // folder, or a file that does not open as an archive.
  function existingArchive(archivePath) {
    if (archives.has(archivePath)) {
      return archives.get(archivePath);
    }
    let stats;
    try {
      stats = originalFs.statSync(archivePath);
    } catch {
      return null;
    }
    return stats.isFile() ? getArchive(archivePath) : null;
  }

  // The archive and inner path of `p`, or null outside any archive. A name
  // ending ".tova" leads into an archive only where one is, so that such
  // paths are made and used as any other until then.
  function split(p) {
    const text = toPathString(p);
    if (text === null || text.indexOf('.tova') === -1 &&
        text.toLowerCase().indexOf('.tova') === -1) {
      return null;
    }
    const resolved = path.resolve(text);
    for (const archivePath of archives.keys()) {
      if (resolved.startsWith(archivePath) &&
          (resolved.length === archivePath.length ||
           resolved[archivePath.length] === '/') &&
          resolved.toLowerCase().indexOf('.tova', archivePath.length) === -1) {
        return {
          archivePath,
          filePath: resolved.slice(archivePath.length + 1),
        };
      }
    }
    const result = splitPath(resolved);
    if (!result.isTova || existingArchive(result.tovaPath) === null) {
      return null;
    }
    return { archivePath: result.tovaPath, filePath: result.filePath };
  }

  function makeError(code, syscall, p) {
    const [errno, text] = kErrors[code];
    const error = new Error(`${code}: ${text}, ${syscall} '${p}'`);
    error.errno = errno;
    error.code = code;
    error.syscall = syscall;
    if (p !== undefined) {
      error.path = String(p);
    }
    return error;
  }

  function fatal(message) {
    process._rawDebug(`FATAL: ${message}`);
    process.abort();
  }

  function sha256(bytes) {
    crypto ??= require('crypto');
    return crypto.createHash('sha256').update(bytes).digest('hex');
  }

  // The node at `filePath`, links followed; null when absent.
  function resolveNode(archive, filePath) {
    let current = filePath;
    for (let i = 0; i <= kLinksFollowed; i++) {
      const stat = archive.stat(current);
      if (stat === false) {
        return null;
      }
      if (stat.type !== kLink) {
        return { filePath: current, stat };
      }
      current = archive.realpath(current);
    }
    return null;
  }

  const archiveStats = new Map();
  function archiveStat(archivePath) {
    let base = archiveStats.get(archivePath);
    if (base === undefined) {
      base = originalFs.statSync(archivePath);
      archiveStats.set(archivePath, base);
    }
    return base;
  }
  function makeStats(archivePath, type, size) {
    const base = archiveStat(archivePath);
    const mode = type === kDirectory ? 0o40755 :
      type === kLink ? 0o120777 : 0o100644;
    return new fs.Stats(base.dev, mode, 1, base.uid, base.gid, 0, 4096,
                        base.ino, size, Math.ceil(size / 512),
                        base.atimeMs, base.mtimeMs, base.ctimeMs,
                        base.birthtimeMs);
  }

  function statEntry(p, split_, syscall, followLinks) {
    const archive = getArchive(split_.archivePath);
    if (archive === null) {
      throw makeError('ENOENT', syscall, p);
    }
    let stat = archive.stat(split_.filePath);
    if (stat !== false && stat.type === kLink && followLinks) {
      const node = resolveNode(archive, split_.filePath);
      stat = node === null ? false : node.stat;
    }
    if (stat === false) {
      throw makeError('ENOENT', syscall, p);
    }
    return makeStats(split_.archivePath, stat.type, stat.size);
  }

  // The file's information, links followed; throws ENOENT or EISDIR.
  function fileInfo(p, split_, syscall) {
    const archive = getArchive(split_.archivePath);
    if (archive === null) {
      throw makeError('ENOENT', syscall, p);
    }
    const info = archive.getFileInfo(split_.filePath);
    if (info === false) {
      const stat = archive.stat(split_.filePath);
      throw makeError(stat !== false && stat.type === kDirectory ?
        'EISDIR' : 'ENOENT', syscall, p);
    }
    return { archive, info };
  }

  // A real path on disk for an unpacked file: its copy beside the archive,
  // checked when the archive carries its record.
  function unpackedPath(p, split_, archive, syscall) {
    const real = archive.copyFileOut(split_.filePath);
    if (real === false) {
      throw makeError('ENOENT', syscall, p);
    }
    return real;
  }

  // Reads `length` bytes at `start` of a packed file into `target`, checking
  // every block the range touches before a byte of it is copied.
  function readPacked(archive, info, start, length, target, targetOffset) {
    const end = Math.min(info.size, start + length);
    if (end <= start) {
      return 0;
    }
    const fd = archive.getDescriptor();
    const integrity = info.integrity;
    if (integrity === undefined) {
      return originalFs.readSync(fd, target, targetOffset, end - start,
                                 info.offset + start);
    }
    const blockSize = integrity.blockSize;
    let copied = 0;
    for (let block = Math.floor(start / blockSize);
      block * blockSize < end; block++) {
      const blockStart = block * blockSize;
      const blockLength = Math.min(blockSize, info.size - blockStart);
      const bytes = Buffer.allocUnsafe(blockLength);
      const read = originalFs.readSync(fd, bytes, 0, blockLength,
                                       info.offset + blockStart);
      if (read !== blockLength || block >= integrity.blocks.length ||
          sha256(bytes) !== integrity.blocks[block]) {
        fatal(`Integrity check failed for block ${block} of a packed file`);
      }
      const from = Math.max(start, blockStart) - blockStart;
      const to = Math.min(end, blockStart + blockLength) - blockStart;
      copied += bytes.copy(target, targetOffset + copied, from, to);
    }
    return copied;
  }

  // As readPacked, with the bytes read on the thread pool: the calling
  // thread goes on meanwhile. Resolves to the count copied.
  async function readPackedAsync(archive, info, start, length, target,
                                 targetOffset) {
    const end = Math.min(info.size, start + length);
    if (end <= start) {
      return 0;
    }
    const fd = archive.getDescriptor();
    const integrity = info.integrity;
    if (integrity === undefined) {
      return readFully(fd, target, targetOffset, end - start,
                       info.offset + start);
    }
    const blockSize = integrity.blockSize;
    const firstBlock = Math.floor(start / blockSize);
    const spanStart = firstBlock * blockSize;
    const spanEnd = Math.min(info.size,
                             Math.ceil(end / blockSize) * blockSize);
    const span = Buffer.allocUnsafe(spanEnd - spanStart);
    const read = await readFully(fd, span, 0, span.length,
                                 info.offset + spanStart);
    // Every block is checked before a byte of the span is copied.
    for (let block = firstBlock; block * blockSize < spanEnd; block++) {
      const from = block * blockSize - spanStart;
      const to = Math.min(from + blockSize, span.length);
      if (read < to || block >= integrity.blocks.length ||
          sha256(span.subarray(from, to)) !== integrity.blocks[block]) {
        fatal(`Integrity check failed for block ${block} of a packed file`);
      }
    }
    return span.copy(target, targetOffset, start - spanStart,
                     end - spanStart);
  }

  // Reads until `length` bytes or the file's end; resolves to the count.
  function readFully(fd, target, targetOffset, length, position) {
    return new Promise((resolve, reject) => {
      let done = 0;
      const next = () => {
        originalFs.read(fd, target, targetOffset + done, length - done,
                        position + done, (error, bytesRead) => {
                          if (error) {
                            reject(error);
                            return;
                          }
                          done += bytesRead;
                          if (bytesRead === 0 || done === length) {
                            resolve(done);
                          } else {
                            next();
                          }
                        });
      };
      next();
    });
  }

  // The whole packed file, read on the thread pool.
  async function readWholeAsync(p, split_, syscall) {
    const { archive, info } = fileInfo(p, split_, syscall);
    if (info.unpacked) {
      return originalPromises.readFile(
        unpackedPath(p, split_, archive, syscall));
    }
    if (info.offset + info.size > archiveStat(split_.archivePath).size) {
      throw cutShortError(split_, syscall, p);
    }
    const bytes = Buffer.alloc(info.size);
    await readPackedAsync(archive, info, 0, info.size, bytes, 0);
    return bytes;
  }

  // A listed file whose data lies past the archive's end: the archive was
  // cut short, which the user mends by packing it again.
  function cutShortError(split_, syscall, p) {
    const error = new Error(`the archive ${split_.archivePath} is cut ` +
                            `short: ${split_.filePath} runs past its end`);
    error.errno = -5;
    error.code = 'EIO';
    error.syscall = syscall;
    error.path = String(p);
    return error;
  }

  function readWhole(p, split_, syscall) {
    const archive = getArchive(split_.archivePath);
    const bytes = archive === null ? false : archive.readFile(split_.filePath);
    if (bytes === false) {
      const { info } = fileInfo(p, split_, syscall);
      if (!info.unpacked && info.offset + info.size >
          archiveStat(split_.archivePath).size) {
        throw cutShortError(split_, syscall, p);
      }
      throw makeError('ENOENT', syscall, p);
    }
    return bytes;
  }

  function encodingOf(options) {
    if (typeof options === 'string') {
      return options;
    }
    return options && options.encoding ? options.encoding : null;
  }

  function readdirEntries(p, split_, options) {
    const archive = getArchive(split_.archivePath);
    const names = archive === null ? false : archive.readdir(split_.filePath);
    if (names === false) {
      const stat = archive === null ? false : archive.stat(split_.filePath);
      throw makeError(stat === false ? 'ENOENT' : 'ENOTDIR', 'scandir', p);
    }
    if (!options || !options.withFileTypes) {
      return names;
    }
    const base = split_.filePath === '' ? '' : `${split_.filePath}/`;
    return names.map((name) => {
      const stat = archive.stat(base + name);
      const type = stat.type === kDirectory ? fs.constants.UV_DIRENT_DIR :
        stat.type === kLink ? fs.constants.UV_DIRENT_LINK :
          fs.constants.UV_DIRENT_FILE;
      return new fs.Dirent(name, type);
    });
  }

  // Whether a link's text, joined to the archive's path on disk, names the
  // entry it names in the archive: the archive takes `.` and `..` as plain
  // names, the disk as steps, and a `..` would lead out of the archive.
  function namesSameEntry(inner) {
    return !inner.split(/[\\/]/).some((part) => part === '.' || part === '..');
  }

  function realpathOf(p, split_) {
    const archive = getArchive(split_.archivePath);
    if (archive === null) {
      throw makeError('ENOENT', 'realpath', p);
    }
    let inner = split_.filePath;
    for (let i = 0; ; i++) {
      const real = archive.realpath(inner);
      if (real === false || i > kLinksFollowed || !namesSameEntry(real)) {
        throw makeError('ENOENT', 'realpath', p);
      }
      if (real === inner) {
        break;
      }
      inner = real;
    }
    const archiveReal = originalFs.realpathSync(split_.archivePath);
    return inner === '' ? archiveReal : path.join(archiveReal, inner);
  }

  // Open packed files: descriptors of their own, above any the system
  // gives.
  const openFiles = new Map();
  let nextDescriptor = 0x40000000;
  function openPacked(p, split_, flags) {
    if (flags !== undefined && flags !== 'r' && flags !== 'rs' &&
        flags !== 'sr' && flags !== fs.constants.O_RDONLY) {
      throw makeError('EROFS', 'open', p);
    }
    const { archive, info } = fileInfo(p, split_, 'open');
    if (info.unpacked) {
      return originalFs.openSync(unpackedPath(p, split_, archive, 'open'),
                                 'r');
    }
    const fd = nextDescriptor++;
    openFiles.set(fd, { archive, info, position: 0, path: p });
    return fd;
  }

  function readOpen(file, buffer, offset, length, position) {
    if (offset !== null && typeof offset === 'object') {
      ({ offset = 0, length = buffer.byteLength - offset,
        position = null } = offset);
    }
    offset = offset || 0;
    if (length === undefined) {
      length = buffer.byteLength - offset;
    }
    const usePosition = typeof position === 'number' && position >= 0 ||
      typeof position === 'bigint';
    const start = usePosition ? Number(position) : file.position;
    const read = readPacked(file.archive, file.info, start, length,
                            Buffer.from(buffer.buffer, buffer.byteOffset,
                                        buffer.byteLength), offset);
    if (!usePosition) {
      file.position += read;
    }
    return read;
  }

  async function readOpenAsync(file, buffer, offset, length, position) {
    if (offset !== null && typeof offset === 'object') {
      ({ offset = 0, length = buffer.byteLength - offset,
        position = null } = offset);
    }
    offset = offset || 0;
    if (length === undefined) {
      length = buffer.byteLength - offset;
    }
    const usePosition = typeof position === 'number' && position >= 0 ||
      typeof position === 'bigint';
    const start = usePosition ? Number(position) : file.position;
    if (!usePosition) {
      // Reads that follow start where this one ends, as on a real file.
      file.position = Math.min(file.info.size, start + length);
    }
    return readPackedAsync(file.archive, file.info, start, length,
                           Buffer.from(buffer.buffer, buffer.byteOffset,
                                       buffer.byteLength), offset);
  }

  // What fs.promises.open gives for a packed file: reads go through the
  // archive on the thread pool, writes fail as on a read-only file system.
  class PackedFileHandle extends EventEmitter {
    #file;
    #fd;
    constructor(fd, file) {
      super();
      this.#fd = fd;
      this.#file = file;
    }
    get fd() {
      return this.#fd;
    }
    #open(syscall) {
      if (this.#fd === -1) {
        const error = new Error(`EBADF: bad file descriptor, ${syscall}`);
        error.errno = -9;
        error.code = 'EBADF';
        error.syscall = syscall;
        throw error;
      }
      return this.#file;
    }
    async read(buffer, offset, length, position) {
      if (buffer === undefined || buffer === null ||
          (typeof buffer === 'object' && !ArrayBuffer.isView(buffer))) {
        const options = buffer ?? {};
        buffer = options.buffer ?? Buffer.alloc(16384);
        ({ offset = 0, length = buffer.byteLength - offset,
          position = null } = options);
      }
      const bytesRead = await readOpenAsync(this.#open('read'), buffer,
                                            offset, length, position);
      return { bytesRead, buffer };
    }
    async readFile(options) {
      const file = this.#open('read');
      const bytes = Buffer.alloc(Math.max(0, file.info.size - file.position));
      await readOpenAsync(file, bytes, 0, bytes.length, null);
      const encoding = encodingOf(options);
      return encoding ? bytes.toString(encoding) : bytes;
    }
    async stat() {
      const file = this.#open('fstat');
      return makeStats(split(file.path).archivePath, kFile, file.info.size);
    }
    async close() {
      if (this.#fd !== -1) {
        openFiles.delete(this.#fd);
        this.#fd = -1;
        this.emit('close');
      }
    }
  }
  for (const name of ['write', 'writeFile', 'appendFile', 'truncate',
    'chmod', 'chown', 'utimes', 'datasync', 'sync', 'writev']) {
    PackedFileHandle.prototype[name] = async function() {
      throw makeError('EROFS', name, this.fd);
    };
  }

  const originalFs = { ...fs };
  const originalPromises = { ...fs.promises };

  // Replaces `fs[name]` with `handler(split, ...args)` for paths inside an
  // archive, and keeps the original for every other path.
  function wrapSync(name, handler) {
    const original = fs[name];
    fs[name] = function(p, ...args) {
      const s = split(p);
      return s === null ? Reflect.apply(original, this, [p, ...args]) :
        handler(p, s, ...args);
    };
  }

  function wrapCallback(name, handler) {
    const original = fs[name];
    fs[name] = function(p, ...args) {
      const s = split(p);
      if (s === null) {
        return Reflect.apply(original, this, [p, ...args]);
      }
      const callback = args.pop();
      let result;
      try {
        result = handler(p, s, ...args);
      } catch (error) {
        process.nextTick(callback, error);
        return;
      }
      process.nextTick(callback, null, result);
    };
  }

  function wrapPromise(name, handler) {
    const original = fs.promises[name];
    fs.promises[name] = async function(p, ...args) {
      const s = split(p);
      return s === null ? Reflect.apply(original, this, [p, ...args]) :
        handler(p, s, ...args);
    };
  }

  function wrapAll(name, handler) {
    wrapSync(`${name}Sync`, handler);
    wrapCallback(name, handler);
    if (originalPromises[name]) {
      wrapPromise(name, handler);
    }
  }

  const statOrUndefined = (syscall, followLinks) => (p, s, options) => {
    try {
      return statEntry(p, s, syscall, followLinks);
    } catch (error) {
      if (options && options.throwIfNoEntry === false &&
          error.code === 'ENOENT') {
        return undefined;
      }
      throw error;
    }
  };
  const statFollowing = statOrUndefined('stat', true);
  const statLink = statOrUndefined('lstat', false);
  wrapAll('stat', statFollowing);
  wrapAll('lstat', statLink);
  wrapSync('readFileSync', (p, s, options) => {
    const bytes = readWhole(p, s, 'open');
    const encoding = encodingOf(options);
    return encoding ? bytes.toString(encoding) : bytes;
  });
  // The callback and promise forms read on the thread pool.
  const readFileAsync = async (p, s, options) => {
    const bytes = await readWholeAsync(p, s, 'open');
    const encoding = encodingOf(options);
    return encoding ? bytes.toString(encoding) : bytes;
  };
  const originalReadFile = fs.readFile;
  fs.readFile = function(p, ...args) {
    const s = split(p);
    if (s === null) {
      return Reflect.apply(originalReadFile, this, [p, ...args]);
    }
    const callback = args.pop();
    readFileAsync(p, s, ...args).then((result) => callback(null, result),
                                      (error) => callback(error));
  };
  wrapPromise('readFile', readFileAsync);
  wrapAll('readdir', readdirEntries);
  wrapAll('realpath', realpathOf);
  fs.realpathSync.native = fs.realpathSync;
  fs.realpath.native = fs.realpath;
  wrapAll('access', (p, s, mode) => {
    statEntry(p, s, 'access', true);
    if (mode & fs.constants.W_OK) {
      throw makeError('EROFS', 'access', p);
    }
  });
  wrapSync('existsSync', (p, s) => {
    try {
      statEntry(p, s, 'stat', true);
      return true;
    } catch {
      return false;
    }
  });
  const originalExists = fs.exists;
  fs.exists = function(p, callback) {
    if (split(p) === null) {
      return Reflect.apply(originalExists, this, [p, callback]);
    }
    process.nextTick(callback, fs.existsSync(p));
  };
  wrapSync('openSync', openPacked);
  wrapCallback('open', openPacked);
  wrapPromise('open', (p, s, flags) => {
    const { info } = fileInfo(p, s, 'open');
    if (info.unpacked) {
      return originalPromises.open(
        unpackedPath(p, s, getArchive(s.archivePath), 'open'), 'r');
    }
    const fd = openPacked(p, s, flags);
    return new PackedFileHandle(fd, openFiles.get(fd));
  });

  // Descriptor calls: open packed files here, every other descriptor as
  // before.
  function wrapDescriptor(name, handler, isCallback) {
    const original = fs[name];
    fs[name] = function(fd, ...args) {
      const file = openFiles.get(fd);
      if (file === undefined) {
        return Reflect.apply(original, this, [fd, ...args]);
      }
      if (!isCallback) {
        return handler(fd, file, ...args);
      }
      const callback = args.pop();
      let result;
      try {
        result = handler(fd, file, ...args);
      } catch (error) {
        process.nextTick(callback, error);
        return;
      }
      if (name === 'read') {
        process.nextTick(callback, null, result, args[0]);
      } else {
        process.nextTick(callback, null, result);
      }
    };
  }
  const readHandler = (fd, file, buffer, ...rest) =>
    readOpen(file, buffer, ...rest);
  const closeHandler = (fd) => {
    openFiles.delete(fd);
  };
  const fstatHandler = (fd, file) =>
    makeStats(split(file.path).archivePath, kFile, file.info.size);
  wrapDescriptor('readSync', readHandler, false);
  const originalFsRead = fs.read;
  fs.read = function(fd, ...args) {
    const file = openFiles.get(fd);
    if (file === undefined) {
      return Reflect.apply(originalFsRead, this, [fd, ...args]);
    }
    const callback = args.pop();
    const buffer = args[0];
    readOpenAsync(file, ...args).then(
      (bytesRead) => callback(null, bytesRead, buffer),
      (error) => callback(error));
  };
  wrapDescriptor('closeSync', closeHandler, false);
  wrapDescriptor('close', closeHandler, true);
  wrapDescriptor('fstatSync', fstatHandler, false);
  wrapDescriptor('fstat', fstatHandler, true);

  // Writes into an archive fail as on a read-only file system.
  const refuse = (syscall) => (p) => {
    throw makeError('EROFS', syscall, p);
  };
  for (const [name, syscall] of [
    ['writeFile', 'open'], ['appendFile', 'open'], ['mkdir', 'mkdir'],
    ['rmdir', 'rmdir'], ['rm', 'rm'], ['unlink', 'unlink'],
    ['chmod', 'chmod'], ['chown', 'chown'], ['truncate', 'open'],
    ['utimes', 'utime'], ['mkdtemp', 'mkdtemp'],
  ]) {
    wrapAll(name, refuse(syscall));
  }
  // Two-path calls: the destination must not lie in an archive; a packed
  // source is copied out first.
  for (const name of ['rename', 'link', 'symlink', 'copyFile', 'cp']) {
    for (const [key, wrapped, isCallback] of [
      [`${name}Sync`, fs, false], [name, fs, true],
      [name, fs.promises, false]]) {
      const original = wrapped[key];
      if (typeof original !== 'function') {
        continue;
      }
      wrapped[key] = function(from, to, ...args) {
        if (split(to) !== null) {
          const error = makeError('EROFS', name, to);
          if (wrapped === fs.promises) {
            return Promise.reject(error);
          }
          if (isCallback) {
            process.nextTick(args.pop(), error);
            return;
          }
          throw error;
        }
        const s = split(from);
        if (s !== null && (name === 'copyFile' || name === 'cp')) {
          from = realFileOf(from, s);
        } else if (s !== null && name === 'rename') {
          to = from;
          const error = makeError('EROFS', name, from);
          if (wrapped === fs.promises) {
            return Promise.reject(error);
          }
          if (isCallback) {
            process.nextTick(args.pop(), error);
            return;
          }
          throw error;
        }
        return Reflect.apply(original, this, [from, to, ...args]);
      };
    }
  }

  // A real file for a packed one: its copy beside the archive or a
  // temporary copy made once.
  function realFileOf(p, s) {
    const { archive, info } = fileInfo(p, s, 'open');
    const real = unpackedPath(p, s, archive, 'open');
    if (!info.unpacked) {
      originalFs.chmodSync(real, 0o755);
    }
    return real;
  }

  // Child processes need a real file for a packed program.
  for (const name of ['spawn', 'spawnSync', 'execFile', 'execFileSync']) {
    const original = childProcess[name];
    childProcess[name] = function(file, ...args) {
      const s = split(file);
      if (s !== null) {
        file = realFileOf(file, s);
      }
      return Reflect.apply(original, this, [file, ...args]);
    };
  }

  // The module loader's own file-system calls.
  const packageReader = require('internal/modules/package_json_reader');
  const originalRead = packageReader.read;
  const packages = new Map();
  function readPackageJson(jsonPath, options) {
    const s = split(jsonPath);
    if (s === null) {
      return originalRead(jsonPath, options);
    }
    let result = packages.get(jsonPath);
    if (result !== undefined) {
      return result;
    }
    result = {
      __proto__: null, exists: false, pjsonPath: jsonPath, main: undefined,
      name: undefined, type: 'none', exports: undefined, imports: undefined,
    };
    let text = null;
    try {
      text = readWhole(jsonPath, s, 'open').toString('utf8');
    } catch {
      // No package.json there.
    }
    if (text !== null) {
      let parsed;
      try {
        parsed = JSON.parse(stripByteOrderMark(text));
      } catch (error) {
        error.message = `Error parsing ${jsonPath}: ${error.message}`;
        error.path = jsonPath;
        throw error;
      }
      const has = (key) => Object.prototype.hasOwnProperty.call(parsed, key);
      result.exists = true;
      if (has('name') && typeof parsed.name === 'string') {
        result.name = parsed.name;
      }
      if (has('main') && typeof parsed.main === 'string') {
        result.main = parsed.main;
      }
      if (has('exports')) {
        result.exports = parsed.exports;
      }
      if (has('imports')) {
        result.imports = parsed.imports;
      }
      if (has('type') &&
          (parsed.type === 'commonjs' || parsed.type === 'module')) {
        result.type = parsed.type;
      }
    }
    packages.set(jsonPath, result);
    return result;
  }
  const readPackage = (requestPath) =>
    readPackageJson(path.resolve(requestPath, 'package.json'));
  packageReader.read = readPackageJson;
  packageReader.readPackage = readPackage;
  packageReader.readPackageScope = function(checkPath) {
    const rootSeparatorIndex = checkPath.indexOf(path.sep);
    let separatorIndex;
    do {
      separatorIndex = checkPath.lastIndexOf(path.sep);
      checkPath = checkPath.slice(0, separatorIndex);
      if (checkPath.endsWith(`${path.sep}node_modules`)) {
        return false;
      }
      const pjson = readPackage(checkPath + path.sep);
      if (pjson.exists) {
        return { data: pjson, path: pjson.pjsonPath };
      }
    } while (separatorIndex > rootSeparatorIndex);
    return false;
  };
  const originalStat = Module._stat;
  function stat(filename) {
    const s = split(filename);
    if (s === null) {
      return originalStat(filename);
    }
    const archive = getArchive(s.archivePath);
    const node = archive === null ? null : resolveNode(archive, s.filePath);
    if (node === null) {
      return -2;
    }
    return node.stat.type === kDirectory ? 1 : 0;
  }
  // The loader's setters warn that these hooks are experimental; the
  // runtime's own use is no news to the application.
  const emitWarning = process.emitWarning;
  process.emitWarning = () => {};
  Module._stat = stat;
  Module._readPackage = readPackage;
  // ES-module resolution asks the file-system binding itself; its module
  // loads on the first import and takes the binding's function then.
  const fsBinding = process.binding('fs');
  const originalModuleStat = fsBinding.internalModuleStat;
  fsBinding.internalModuleStat = function(filename) {
    return split(filename) === null ?
      Reflect.apply(originalModuleStat, this, [filename]) : stat(filename);
  };
  process.emitWarning = emitWarning;

  // An ES module's import of a CommonJS module names its exports by Node's
  // guess from the module's text, which Node reads past this layer: for a
  // module of an archive the guess is made here, from the text read through
  // it, before Node looks.
  const { esmLoader } = require('internal/process/esm_loader');
  const { cjsParseCache } = require('internal/modules/cjs/loader');
  let exportLexer = null;
  function guessExports(filename) {
    const s = split(filename);
    if (s === null || Module._cache[filename] !== undefined) {
      return;
    }
    let source;
    try {
      source = readWhole(filename, s, 'open').toString('utf8');
    } catch {
      return;
    }
    exportLexer ??= require('internal/deps/cjs-module-lexer/lexer');
    let names = [];
    let reexports = [];
    try {
      ({ exports: names, reexports } = exportLexer.parse(source));
    } catch {
      // Only the default export then, as Node does.
    }
    const module = new Module(filename);
    module.filename = filename;
    module.paths = Module._nodeModulePaths(path.dirname(filename));
    Module._cache[filename] = module;
    const exportNames = new Set(names);
    cjsParseCache.set(module, { source, exportNames, loaded: false });
    for (const reexport of reexports) {
      let resolved;
      try {
        resolved = Module._resolveFilename(reexport, module);
      } catch {
        continue;
      }
      guessExports(resolved);
      const cached = Module._cache[resolved];
      const parsed = cached === undefined ? undefined :
        cjsParseCache.get(cached);
      for (const name of parsed?.exportNames ?? []) {
        exportNames.add(name);
      }
    }
  }
  const originalEsmLoad = esmLoader.load;
  esmLoader.load = async function(moduleUrl, ...rest) {
    const result =
        await Reflect.apply(originalEsmLoad, this, [moduleUrl, ...rest]);
    if (result?.format === 'commonjs' && typeof moduleUrl === 'string' &&
        moduleUrl.startsWith('file:')) {
      guessExports(url.fileURLToPath(moduleUrl));
    }
    return result;
  };

  // A worker whose script lies in an archive starts as the main thread
  // did: the archive layer first (its require reaches Node's internals for
  // that), then the script, as a CommonJS or an ES module.
  const workerThreads = require('worker_threads');
  const OriginalWorker = workerThreads.Worker;
  function workerStart(file) {
    const isModule = file.endsWith('.mjs') ||
      (file.endsWith('.js') &&
       packageReader.readPackageScope(file)?.data?.type === 'module');
    const run = isModule ?
      `import(${JSON.stringify(url.pathToFileURL(file).href)});` :
      "require('internal/modules/cjs/loader').Module._load(" +
        `${JSON.stringify(file)}, null, true);`;
    return "'use strict';\n" +
      "process._linkedBinding('archive').installLayer(process, require);\n" +
      `process.argv[1] = ${JSON.stringify(file)};\n${run}\n`;
  }
  class Worker extends OriginalWorker {
    constructor(filename, options) {
      const text = options?.eval ? null : toPathString(filename);
      const file = text === null ? null : path.resolve(text);
      if (file === null || split(file) === null) {
        super(filename, options);
        return;
      }
      super(workerStart(file), {
        ...options,
        eval: true,
        execArgv: [...(options?.execArgv ?? process.execArgv),
          '--expose-internals'],
      });
    }
  }
  workerThreads.Worker = Worker;

  // Why the archive at `archivePath` cannot be used, in one line for the
  // user; null when it opens. Reads the file's first bytes again only to
  // tell the cases apart.
  function archiveProblem(archivePath) {
    if (getArchive(archivePath) !== null) {
      return null;
    }
    const notArchive = (reason) =>
      `${archivePath} is not a packed archive: ${reason}`;
    let fd;
    try {
      fd = originalFs.openSync(archivePath, 'r');
    } catch (error) {
      return error.code === 'ENOENT' ?
        `no application at ${archivePath}: no such file or folder` :
        notArchive(`it cannot be read (${error.code})`);
    }
    try {
      const stats = originalFs.fstatSync(fd);
      if (stats.isDirectory()) {
        return notArchive('it is a folder');
      }
      const size = stats.size;
      const read = (length, position) => {
        const bytes = Buffer.alloc(length);
        return bytes.subarray(0, originalFs.readSync(fd, bytes, 0, length,
                                                     position));
      };
      // A size pickle (payload size 4, the header pickle's size), then the
      // header pickle (payload size, text length, the JSON text).
      const sizePickle = read(8, 0);
      if (sizePickle.length < 8 || sizePickle.readUInt32LE(0) !== 4) {
        return notArchive('it does not start with an archive header');
      }
      const headerSize = sizePickle.readUInt32LE(4);
      if (8 + headerSize > size) {
        return `the archive ${archivePath} is cut short: its header runs ` +
               'past its end';
      }
      const header = read(headerSize, 8);
      if (headerSize < 8 || header.readUInt32LE(0) > headerSize - 4 ||
          header.readUInt32LE(4) > header.readUInt32LE(0) - 4) {
        return notArchive('its header is malformed');
      }
      const text = header.toString('utf8', 8, 8 + header.readUInt32LE(4));
      let parsed;
      try {
        parsed = JSON.parse(text);
      } catch (error) {
        return notArchive(`its header is not valid JSON: ${error.message}`);
      }
      if (parsed === null || typeof parsed !== 'object' ||
          Array.isArray(parsed)) {
        return notArchive('its header is not a JSON object');
      }
      return notArchive('its header cannot be used');
    } finally {
      originalFs.closeSync(fd);
    }
  }

  return { archiveProblem };
}


function stripByteOrderMark(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// A process whose host registered no archive module (some tests) reads
// only from disk.
let archiveBinding = null;
try {
  archiveBinding = process._linkedBinding('archive');
} catch {
  // No archive module.
}
const { archiveProblem } = archiveBinding === null ?
  { archiveProblem: () => null } : installArchiveSupport(archiveBinding);

return { archiveProblem, stripByteOrderMark };
