// Start-up of the browser process. Called as a function of Node's
// `process` object and its built-in `require`; finds the application,
// makes the runtime's modules reachable as require('vireo') and loads the
// application's main script.
'use strict';
// Node's start of an embedded environment has prepared the process (its
// warning and signal handling among it) before this runs.

// The host puts its start-up marker at argv[1]; the application sees
// [executable, application, ...its arguments], as a Node script would.
process.argv.splice(1, 1);

const EventEmitter = require('events');
const fs = require('fs');
const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// Paths that pass through a packed archive ("app.tova") behave as
// directories for require, fs and child_process. Reads go through the
// archive's descriptor; data of a checked archive is checked before any
// byte of it is handed out; writes fail as on a read-only file system.
function installArchiveSupport() {
  const { Archive, splitPath } = process._linkedBinding('archive');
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

  // The archive and inner path of `p`, or null outside any archive.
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
    if (!result.isTova) {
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

  function realpathOf(p, split_) {
    const archive = getArchive(split_.archivePath);
    if (archive === null) {
      throw makeError('ENOENT', 'realpath', p);
    }
    let inner = split_.filePath;
    for (let i = 0; ; i++) {
      const real = archive.realpath(inner);
      if (real === false || i > kLinksFollowed) {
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
  wrapAll('readFile', (p, s, options) => {
    const bytes = readWhole(p, s, 'open');
    const encoding = encodingOf(options);
    return encoding ? bytes.toString(encoding) : bytes;
  });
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
  wrapDescriptor('read', readHandler, true);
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
  process.emitWarning = emitWarning;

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

const { archiveProblem } = installArchiveSupport();

function stripByteOrderMark(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Standard output and error that are pipes write synchronously, as
// terminals and files do, so that what the application wrote reaches them
// on every road out of the process.
function writePipedOutputSynchronously() {
  for (const name of ['stdout', 'stderr']) {
    const descriptor = Object.getOwnPropertyDescriptor(process, name);
    if (descriptor === undefined || typeof descriptor.get !== 'function' ||
        !descriptor.configurable) {
      continue;
    }
    let checked = false;
    Object.defineProperty(process, name, {
      ...descriptor,
      get() {
        const stream = Reflect.apply(descriptor.get, this, []);
        if (!checked) {
          checked = true;
          const handle = stream._handle;
          if (stream._type === 'pipe' && handle &&
              typeof handle.setBlocking === 'function') {
            handle.setBlocking(true);
          }
        }
        return stream;
      },
    });
  }
}

writePipedOutputSynchronously();

// fork() starts Node helpers: unless the caller's environment has the
// script-runtime mode's variable itself (with any value, or undefined to
// leave it out), the child gets it and runs as plain Node.js rather than as
// a second application. Spawning the executable keeps its own meaning.
function forkNodeHelpers() {
  const { getHiddenValue } = process._linkedBinding('script_utilities');
  const variable = getHiddenValue(globalThis, 'vireo:forkedModeVariable');
  if (typeof variable !== 'string') {
    return;
  }
  const childProcess = require('child_process');
  const originalFork = childProcess.fork;
  childProcess.fork = function fork(modulePath, args, options) {
    if (args !== null && typeof args === 'object' && !Array.isArray(args)) {
      options = args;
      args = [];
    }
    options ??= {};
    const env = typeof options === 'object' ? options.env ?? process.env :
      null;
    if (env !== null && typeof env === 'object' &&
        !Object.prototype.hasOwnProperty.call(env, variable)) {
      options = { ...options, env: { ...env, [variable]: '1' } };
    }
    return Reflect.apply(originalFork, this, [modulePath, args, options]);
  };
}

forkNodeHelpers();

// Every emitting class of the runtime inherits this prototype.
process._linkedBinding('event_emitter')
    .setEventEmitterPrototype(EventEmitter.prototype);

// The application object: a native object that emits the lifecycle's
// events.
const { app } = process._linkedBinding('app');
Object.setPrototypeOf(app, EventEmitter.prototype);

// Sessions emit events; each new one is set up here before the
// application hears of it.
const session = process._linkedBinding('session');

// The main script's end of its pages' messages: `ipc.on(channel, ...)`
// hears one-way and blocking sends (a blocking send is answered by setting
// `event.returnValue`), `ipc.handle(channel, fn)` answers requests, and
// messages with ports come with `event.ports`. The runtime's own messages
// (internal ones) go to `internalIpc` instead.
const kAnswerKey = 'answerChannel';
const kPreloadScriptsChannel = 'vireo-preload-scripts';
class MainIpc extends EventEmitter {
  constructor() {
    super();
    this._handlers = new Map();
  }
  handle(channel, handler) {
    if (this._handlers.has(channel)) {
      throw new Error(`A handler for '${channel}' is already registered`);
    }
    this._handlers.set(channel, handler);
  }
  removeHandler(channel) {
    this._handlers.delete(channel);
  }
}
const ipc = new MainIpc();
// Messages nobody listens to are not errors.
ipc.on('error', () => {});
const internalIpc = new MainIpc();
// The page's preload scripts: each path with its text, for a sandboxed
// renderer that reads no files.
internalIpc.on(kPreloadScriptsChannel, (event) => {
  const sender = event.sender;
  const paths = sender && typeof sender._getPreloadPaths === 'function'
    ? sender._getPreloadPaths() : [];
  event.returnValue = paths.map((file) => {
    let source = null;
    try {
      source = fs.readFileSync(file, 'utf8');
    } catch {
      // The renderer reports the script it cannot load.
    }
    return { path: file, source };
  });
});

const { getHiddenValue: readHidden } =
    process._linkedBinding('script_utilities');
function ipcOf(event) {
  return readHidden(event, 'internal') === true ? internalIpc : ipc;
}
function answerOf(event) {
  const answer = event[kAnswerKey];
  delete event[kAnswerKey];
  return answer;
}

session.Session.prototype._init = function() {
  this.on('page-message', (event, channel, args) => {
    ipcOf(event).emit(channel, event, ...(Array.isArray(args) ? args : [args]));
  });
  this.on('page-message-host', (event, channel, args) => {
    ipc.emit('embedder-message', event, channel,
        ...(Array.isArray(args) ? args : [args]));
  });
  this.on('page-message-sync', (event, channel, args) => {
    const answer = answerOf(event);
    let answered = false;
    Object.defineProperty(event, 'returnValue', {
      __proto__: null,
      configurable: true,
      set(value) {
        answered = true;
        answer.answer(value);
      },
    });
    const target = ipcOf(event);
    if (target.listenerCount(channel) === 0 && !answered) {
      answer.answer(null);
      return;
    }
    target.emit(channel, event, ...(Array.isArray(args) ? args : [args]));
  });
  this.on('page-invoke', async (event, channel, args) => {
    const answer = answerOf(event);
    const handler = ipcOf(event)._handlers.get(channel);
    if (!handler) {
      answer.answer({ error: `No handler registered for '${channel}'` });
      return;
    }
    try {
      answer.answer({ result: await handler(event,
          ...(Array.isArray(args) ? args : [args])) });
    } catch (error) {
      answer.answer({ error: String(error && error.message || error) });
    }
  });
  this.on('page-ports', (event, channel, message, ports) => {
    event.ports = ports;
    ipc.emit(channel, event, message);
  });
};

// Menus: the native model asks the menu object about each command by id;
// the answers come from one record per command id, kept here.
const { Menu } = process._linkedBinding('menu');
function installMenuClass() {
  const kinds = ['normal', 'checkbox', 'radio', 'separator', 'submenu'];
  const proto = Menu.prototype;
  proto._init = function() {
    this._commands = new Map();
    this._nextCommandId = 1;
  };
  const record = (menu, id) => menu._commands.get(id);
  // Inserts an item described by `item` before `position` and answers its
  // command id; nothing changes when the native insert throws.
  proto.insert = function(position, item = {}) {
    const type = item.type === undefined ?
      (item.submenu ? 'submenu' : 'normal') : item.type;
    if (!kinds.includes(type)) {
      throw new TypeError(`Unknown menu item type: ${type}`);
    }
    const id = this._nextCommandId;
    const label = item.label === undefined ? '' : String(item.label);
    if (type === 'separator') {
      this.insertSeparator(position);
    } else if (type === 'checkbox') {
      this.insertCheckItem(position, id, label);
    } else if (type === 'radio') {
      this.insertRadioItem(position, id, label, item.groupId | 0);
    } else if (type === 'submenu') {
      this.insertSubMenu(position, id, label, item.submenu);
    } else {
      this.insertItem(position, id, label);
    }
    this._nextCommandId += 1;
    this._commands.set(id, {
      type,
      accelerator: item.accelerator,
      enabled: item.enabled !== false,
      visible: item.visible !== false,
      checked: item.checked === true,
      groupId: item.groupId | 0,
      registerAccelerator: item.registerAccelerator !== false,
      click: item.click,
    });
    if (item.icon !== undefined) this.setIcon(position, item.icon);
    if (item.toolTip !== undefined) this.setToolTip(position, item.toolTip);
    if (item.sublabel !== undefined) {
      this.setSecondaryLabel(position, item.sublabel);
    }
    return id;
  };
  proto.append = function(item) {
    return this.insert(this.getItemCount(), item);
  };
  // The record of a command id, for the script to change its state.
  proto.getCommand = function(id) {
    return record(this, id);
  };
  proto._isCommandIdChecked = function(id) {
    return record(this, id)?.checked;
  };
  proto._isCommandIdEnabled = function(id) {
    return record(this, id)?.enabled;
  };
  proto._isCommandIdVisible = function(id) {
    return record(this, id)?.visible;
  };
  proto._shouldRegisterAcceleratorForCommandId = function(id) {
    return record(this, id)?.registerAccelerator;
  };
  proto._isCommandFlagSet = function(id) {
    return record(this, id) !== undefined;
  };
  proto._getAcceleratorForCommandId = function(id) {
    return record(this, id)?.accelerator;
  };
  proto._executeCommand = function(event, id) {
    const command = record(this, id);
    if (command === undefined) return;
    if (command.type === 'checkbox') {
      command.checked = !command.checked;
    } else if (command.type === 'radio') {
      for (const other of this._commands.values()) {
        if (other.type === 'radio' && other.groupId === command.groupId) {
          other.checked = false;
        }
      }
      command.checked = true;
    }
    if (typeof command.click === 'function') {
      command.click(event, this, id);
    }
  };
  proto._menuWillShow = function() {};
}
installMenuClass();
// The page classes extend the window and view classes.
const { BaseWindow } = process._linkedBinding('base_window');
// A window message hook gets its two parameters as Buffers cut from the
// block the window copied them to.
{
  const { from: bufferFrom } = require('buffer').Buffer;
  process._linkedBinding('base_window').setMessageHookCaller(
      (hook, block, offset) =>
        hook(bufferFrom(block, offset, 8), bufferFrom(block, offset + 8, 8)));
}
const { View } = process._linkedBinding('view');
const { WebPageWindow } = process._linkedBinding('web_window');
const { WebContentsView } = process._linkedBinding('web_page_view');
Object.setPrototypeOf(WebPageWindow.prototype, BaseWindow.prototype);
Object.setPrototypeOf(WebPageWindow, BaseWindow);
Object.setPrototypeOf(WebContentsView.prototype, View.prototype);
Object.setPrototypeOf(WebContentsView, View);

// Lists the screens and windows that can be captured. Each call starts a
// capturer of its own, kept alive natively until it answers through one of
// the two methods set here.
const desktopCaptureBinding = process._linkedBinding('desktop_capturer');
const desktopCapturer = {
  getSources(options = {}) {
    const types = Array.isArray(options.types) ? options.types : [];
    const size = options.thumbnailSize ?? { width: 150, height: 150 };
    return new Promise((resolve, reject) => {
      const capturer = desktopCaptureBinding.createDesktopCapturer();
      capturer._onFinished = (sources) => resolve(sources);
      capturer._onFailure = (message) => reject(new Error(message));
      capturer.startCapture(types.includes('window'), types.includes('screen'),
                            size, options.fetchWindowIcons === true);
    });
  },
};

// Utility children that run a script under Node.js.
const utilityBinding = process._linkedBinding('utility_process');
const utilityProcess = {
  fork(scriptPath, args, options) {
    if (args !== undefined && args !== null && typeof args === 'object' &&
        !Array.isArray(args)) {
      options = args;
      args = undefined;
    }
    const request = { scriptPath };
    if (args !== undefined) request.args = args;
    if (options !== undefined) request.options = options;
    return utilityBinding.start(request);
  },
};

// Frame objects: one per frame of a page, kept across the renderers that
// serve the frame. `send` and `postMessage` reach the frame's page scripts
// as the contents' `send` reaches the main frame's.
const frameBinding = process._linkedBinding('web_page_frame');
const { WebPageFrame } = frameBinding;
WebPageFrame.prototype.send = function(channel, ...args) {
  this._send(false, channel, args);
};
WebPageFrame.prototype.postMessage = function(channel, message, transfer) {
  this._postMessage(channel, message, transfer);
};
const webPageFrame = Object.freeze({
  __proto__: null,
  fromId: frameBinding.fromId,
  fromFrameToken: frameBinding.fromFrameToken,
  existingFromIds: frameBinding.existingFromIds,
  existingFromNodeId: frameBinding.existingFromNodeId,
});

// The browser process's own modules, and the modules every process has.
const modules = {
  WebPageWindow,
  WebContentsView,
  app,
  applicationEvents:
      process._linkedBinding('application_events').applicationEvents,
  autoUpdater: process._linkedBinding('auto_updater').autoUpdater,
  BaseWindow: process._linkedBinding('base_window').BaseWindow,
  View: process._linkedBinding('view').View,
  webContents: process._linkedBinding('web_contents'),
  contentTracing: process._linkedBinding('content_tracing'),
  crashReporter: process._linkedBinding('crash_reporter'),
  desktopCapturer,
  dialog: process._linkedBinding('dialog'),
  globalShortcut: process._linkedBinding('global_shortcut').globalShortcut,
  Menu,
  ipc,

  clipboard: process._linkedBinding('clipboard'),
  nativeImage: process._linkedBinding('native_image').nativeImage,
  nativeTheme: process._linkedBinding('native_theme').nativeTheme,
  printing: process._linkedBinding('printing'),
  powerSaveBlocker:
      process._linkedBinding('power_save_blocker').powerSaveBlocker,
  safeStorage: process._linkedBinding('safe_storage'),
  shell: process._linkedBinding('shell'),
  session,
  protocol: process._linkedBinding('protocol'),
  systemPreferences:
      process._linkedBinding('system_preferences').systemPreferences,
  Tray: process._linkedBinding('tray').Tray,
  utilityProcess,
  createMessageChannel: process._linkedBinding('message_channel').newChannel,
  WebPageFrame,
  webPageFrame,
};
// The screen object is made on first use, which must come after 'ready';
// not enumerable, so that listing the modules never makes it too early.
let screenObject;
Object.defineProperty(modules, 'screen', {
  __proto__: null,
  get() {
    screenObject ??= process._linkedBinding('screen').createScreen();
    return screenObject;
  },
});
// The power monitor object, made on first use, with the module's queries.
let powerMonitorObject;
Object.defineProperty(modules, 'powerMonitor', {
  __proto__: null,
  enumerable: true,
  get() {
    if (powerMonitorObject === undefined) {
      const binding = process._linkedBinding('power_monitor');
      powerMonitorObject = binding.createPowerMonitor();
      for (const name of ['getSystemIdleState', 'getCurrentThermalState',
        'getSystemIdleTime', 'isOnBatteryPower']) {
        Object.defineProperty(powerMonitorObject, name,
          { __proto__: null, value: binding[name] });
      }
    }
    return powerMonitorObject;
  },
});
const originalLoad = Module._load;
Module._load = function(request, parent, isMain) {
  if (request === 'vireo') {
    return modules;
  }
  return Reflect.apply(originalLoad, this, [request, parent, isMain]);
};

// ES modules reach the same objects through 'vireo': a module of the
// runtime's own whose default export is the whole set and whose named
// exports are its members.
function installModuleResolution() {
  const kVireoModuleUrl = 'vireo:modules';
  const { esmLoader } = require('internal/process/esm_loader');
  const defaultResolve = esmLoader.defaultResolve;
  esmLoader.defaultResolve = function(specifier, ...rest) {
    if (specifier === 'vireo') {
      return { __proto__: null, url: kVireoModuleUrl, format: 'module' };
    }
    return Reflect.apply(defaultResolve, this, [specifier, ...rest]);
  };
  const load = esmLoader.load;
  esmLoader.load = function(url, ...rest) {
    if (url !== kVireoModuleUrl) {
      return Reflect.apply(load, this, [url, ...rest]);
    }
    // Its require resolves nothing by path: 'vireo' is answered first.
    const names = Object.keys(modules);
    const source =
      "import { createRequire } from 'node:module';\n" +
      `const vireo = createRequire(${JSON.stringify(process.execPath)})` +
      "('vireo');\n" +
      'export default vireo;\n' +
      `export const { ${names.join(', ')} } = vireo;\n`;
    return Promise.resolve({
      __proto__: null, format: 'module', responseURL: url, source,
    });
  };
}
installModuleResolution();

// A fault of the application the user can mend: printed as one line,
// without a stack, and the process ends with 1.
class ApplicationError extends Error {}

function usage() {
  const name = path.basename(process.execPath);
  return `Usage: ${name} [options] <application> [arguments]

<application> is a folder with a package.json whose "main" names the main
script, a packed archive ("app.tova") of such a folder, or a script. Without
one, ${name} looks for "app.tova", the "app" folder, then "bundled-app.tova"
in its resources folder.

Options:
  -h, --help     print this text and exit
  -v, --version  print the runtime's version and exit

With VIREO_NODE_MODE set in the environment, ${name} runs as plain Node.js:
  VIREO_NODE_MODE=1 ${name} script.js
`;
}

// What the command line asks for: the first plain argument names the
// application (runtime switches before it are skipped), unless the
// runtime's version or usage is asked for first; else the first of the
// runtime's resources that exists: "app.tova", the "app" folder,
// "bundled-app.tova".
function readCommandLine() {
  for (const arg of process.argv.slice(1)) {
    if (arg === '--') {
      break;
    }
    if (arg === '--version' || arg === '-v') {
      return { version: true };
    }
    if (arg === '--help' || arg === '-h') {
      return { help: true };
    }
    if (!arg.startsWith('-')) {
      return { appPath: path.resolve(arg) };
    }
  }
  const { getHiddenValue } = process._linkedBinding('script_utilities');
  for (const name of getHiddenValue(globalThis, 'vireo:appPaths') || []) {
    const bundled = path.join(process.resourcesPath, name);
    if (fs.existsSync(bundled)) {
      return { appPath: bundled };
    }
  }
  return { appPath: null };
}

// The parsed package.json at `packagePath`, or null when there is none.
function readPackage(packagePath) {
  let text;
  try {
    text = fs.readFileSync(packagePath, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') {
      return null;
    }
    throw new ApplicationError(error.code === 'EIO' ? error.message :
      `package.json at ${packagePath} cannot be read: ${error.message}`);
  }
  let parsed;
  try {
    parsed = JSON.parse(stripByteOrderMark(text));
  } catch (error) {
    throw new ApplicationError(
      `package.json at ${packagePath} is not valid JSON: ${error.message}`);
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new ApplicationError(
      `package.json at ${packagePath} is not a JSON object`);
  }
  return parsed;
}

const nonEmptyString = (value) => typeof value === 'string' && value !== '';

// The application at `appPath`: its main script's file, whether that is an
// ES module, and the identity its package.json gives. Throws an
// ApplicationError for what the user must mend.
function describeApplication(appPath) {
  const inArchive = /\.tova$/i.test(appPath);
  if (inArchive) {
    const problem = archiveProblem(appPath);
    if (problem !== null) {
      throw new ApplicationError(problem);
    }
  }
  const stats = fs.statSync(appPath, { throwIfNoEntry: false });
  if (stats === undefined) {
    throw new ApplicationError(
      `no application at ${appPath}: no such file or folder`);
  }
  if (!stats.isDirectory()) {
    // A bare script keeps the runtime's own name and version.
    return {
      appFolder: path.dirname(appPath), mainFile: appPath, inArchive,
      identity: {},
    };
  }
  const packagePath = path.join(appPath, 'package.json');
  const pkg = readPackage(packagePath);
  const mainPath = path.join(appPath,
                             nonEmptyString(pkg?.main) ? pkg.main : 'index.js');
  const mainFile = Module._findPath(mainPath, null, true);
  if (mainFile === false) {
    throw new ApplicationError(
      nonEmptyString(pkg?.main) ?
        `the main script ${mainPath} named in ${packagePath} does not exist` :
        `${appPath} has no main script: no "main" in a package.json and no ` +
        'index.js');
  }
  if (inArchive) {
    try {
      fs.readFileSync(mainFile);
    } catch (error) {
      throw new ApplicationError(error.code === 'EIO' ? error.message :
        `the main script ${mainFile} cannot be read: ${error.message}`);
    }
  }
  return {
    appFolder: appPath, mainFile, inArchive,
    identity: {
      name: nonEmptyString(pkg?.productName) ? pkg.productName : pkg?.name,
      version: pkg?.version,
    },
  };
}

// As Node decides for its own main script: .mjs, or .js in a package whose
// "type" is "module".
function isModuleMain(mainFile) {
  if (mainFile.endsWith('.mjs')) {
    return true;
  }
  if (!mainFile.endsWith('.js')) {
    return false;
  }
  const { readPackageScope } =
      require('internal/modules/package_json_reader');
  return readPackageScope(mainFile)?.data?.type === 'module';
}

function prepareApplication() {
  const request = readCommandLine();
  if (request.version) {
    fs.writeSync(1, `v${process.versions.vireo}\n`);
    process.exit(0);
  }
  if (request.help) {
    fs.writeSync(1, usage());
    process.exit(0);
  }
  if (request.appPath === null) {
    throw new ApplicationError(`No application to run.\n\n${usage()}`);
  }
  const application = describeApplication(request.appPath);
  const { name, version } = application.identity;
  // Through the application object's setters, so that the script's own
  // setName wins; the user-data folder follows the name, as nothing has
  // asked for it yet.
  if (nonEmptyString(name)) {
    app.setName(name);
  }
  if (nonEmptyString(version)) {
    app.setVersion(version);
  }
  app.setAppPath(application.inArchive ? request.appPath :
    application.appFolder);
  const esModule = isModuleMain(application.mainFile);
  if (esModule && application.inArchive) {
    throw new ApplicationError(
      `${application.mainFile} is an ES module, which a packed archive ` +
      'cannot hold yet');
  }
  return { mainFile: application.mainFile, esModule };
}

// Loaded on the first tick, outside this function, so that an exception of
// the main script's first turn takes Node's uncaught-exception path.
process.nextTick(() => {
  let main;
  try {
    main = prepareApplication();
  } catch (error) {
    if (!(error instanceof ApplicationError)) {
      throw error;
    }
    fs.writeSync(2, error.message.endsWith('\n') ? error.message :
      `${error.message}\n`);
    process.exit(1);
  }
  if (!main.esModule) {
    Module._load(main.mainFile, null, true);
    process.setMainLoaded();
    return;
  }
  // Node's own road for an ES-module main: an error of its evaluation is
  // uncaught. Its first turn ends once its body has run up to a top-level
  // await it is still waiting on, as a script's ends with its last line: a
  // main that awaits app.whenReady() must not hold up the readiness it
  // waits for.
  const { loadESM } = require('internal/process/esm_loader');
  const { pathToFileURL } = require('internal/url');
  loadESM(async (loader) => {
    const job = await loader.getModuleJob(pathToFileURL(main.mainFile).href,
                                          undefined, { __proto__: null });
    const mainModule = await job.modulePromise;
    // Module records take no properties of their own.
    const prototype = Object.getPrototypeOf(mainModule);
    const evaluate = prototype.evaluate;
    prototype.evaluate = function(...args) {
      const evaluation = Reflect.apply(evaluate, this, args);
      if (this === mainModule) {
        prototype.evaluate = evaluate;
        process.setMainLoaded();
      }
      return evaluation;
    };
    await job.run();
  }).then(() => process.setMainLoaded());
});
