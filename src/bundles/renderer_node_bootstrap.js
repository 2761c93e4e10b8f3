// Start of Node.js in one script context of a renderer: the runtime script
// context of a frame. Called as a function of Node's `process` object and
// its built-in `require`; installs the hidden handler of the main script's
// messages, offers the page-side IPC object as require('vireo').ipc, makes
// `require` a global of the context and runs the page's preload scripts.
'use strict';

// The host puts its start-up marker at argv[1].
process.argv.splice(1, 1);

const EventEmitter = require('events');
const fs = require('fs');
const path = require('path');
const { compileFunction } = require('vm');
const { Module } = require('internal/modules/cjs/loader');
const {
  makeRequireFunction, stripBOM,
} = require('internal/modules/helpers');
const { setHiddenValue } = process._linkedBinding('script_utilities');
const { createFrameIpcObject, readAnswer } =
    process._linkedBinding('renderer_ipc');

const kMessageHandlerKey = 'messageHandler';
// Asked of the browser on the internal channel: the page's preload
// scripts, as a list of `{path}` entries (or of bare paths).
const kPreloadScriptsChannel = 'vireo-preload-scripts';
// Sent on the internal channel: a preload script that threw.
const kPreloadErrorChannel = 'vireo-preload-error';

const frameIpc = createFrameIpcObject();

// The page's end of the road to the main script. Messages of the main
// script arrive as events named by their channel, with an event object
// first and the message's arguments after it.
class PageIpc extends EventEmitter {
  send(channel, ...args) {
    frameIpc.send(false, channel, args);
  }
  // The handler's value, or a rejection with its error.
  async invoke(channel, ...args) {
    return readAnswer(await frameIpc.invoke(false, channel, args));
  }
  // The value the main script answered, or its listener's error thrown.
  sendSync(channel, ...args) {
    return readAnswer(frameIpc.sendSync(false, channel, args));
  }
  toEmbedder(channel, ...args) {
    frameIpc.toEmbedder(channel, args);
  }
  postMessage(channel, message, transfer) {
    frameIpc.postMessage(channel, message, transfer);
  }
}
const ipc = new PageIpc();
// Messages nobody listens to are not errors.
ipc.on('error', () => {});

// The runtime's own messages (internal ones) go to their own emitter.
const internalIpc = new EventEmitter();

setHiddenValue(globalThis, kMessageHandlerKey, {
  onMessage(internal, channel, ports, payload) {
    const target = internal ? internalIpc : ipc;
    const event = { sender: ipc, ports };
    const args = Array.isArray(payload) ? payload : [payload];
    target.emit(channel, event, ...args);
  },
});

// The bridge's four functions put values into the page's other worlds.
const bridge = Object.freeze({ __proto__: null, ...process._linkedBinding('world_bridge') });
// The renderer's own crash-report keys.
const crashReporter = Object.freeze({ __proto__: null, ...process._linkedBinding('crash_keys') });
// The frame the script runs in, and through it this renderer's others.
const { pageFrame } = process._linkedBinding('renderer_frame');
// The path behind a file the page's chooser gave.
const fileUtils = Object.freeze({ __proto__: null, ...process._linkedBinding('file_utils') });
const modules = Object.freeze({
  __proto__: null, ipc, bridge, crashReporter, pageFrame, fileUtils,
});
const originalLoad = Module._load;
Module._load = function(request, parent, isMain) {
  if (request === 'vireo') {
    return modules;
  }
  return Reflect.apply(originalLoad, this, [request, parent, isMain]);
};

// The page's own require resolves from the current directory, as a
// script there would.
const pageModule = new Module(path.join(process.cwd(), '[page]'), null);
pageModule.filename = pageModule.id;
pageModule.paths = Module._nodeModulePaths(process.cwd());
const pageRequire = (id) => pageModule.require(id);
pageRequire.resolve = (request) =>
  Module._resolveFilename(request, pageModule, false);
globalThis.require = pageRequire;
globalThis.module = pageModule;
globalThis.process = process;

// Node's timers serve the page: they run with the loop like its I/O.
const timers = require('timers');
for (const name of ['setTimeout', 'clearTimeout', 'setInterval',
  'clearInterval', 'setImmediate', 'clearImmediate']) {
  globalThis[name] = timers[name];
}

// Node's own classes and functions of the web's names serve a context that
// has Node.js, as in Node; a page that did not ask for Node.js gets the
// engine's back once its preloads ran.
{
  const { URL, URLSearchParams } = require('url');
  const { TextEncoder, TextDecoder } = require('util');
  const { atob, btoa, Blob } = require('buffer');
  const { AbortController, AbortSignal } =
      require('internal/abort_controller');
  const own = { URL, URLSearchParams, TextEncoder, TextDecoder, atob, btoa,
    Blob, AbortController, AbortSignal };
  for (const [name, value] of Object.entries(own)) {
    Object.defineProperty(globalThis, name,
      { value, writable: true, configurable: true, enumerable: false });
  }
}

// What a preload script threw, as the browser is sent it: an error as its
// plain fields, which survive the way there.
function describeThrown(thrown) {
  try {
    if (thrown instanceof Error) {
      return { isError: true, name: String(thrown.name),
        message: String(thrown.message), stack: String(thrown.stack) };
    }
    if (thrown === null || ['undefined', 'boolean', 'number', 'string']
        .includes(typeof thrown)) {
      return thrown;
    }
    return String(thrown);
  } catch {
    return 'A preload script threw a value that cannot be described';
  }
}

// A preload gets Node.js's globals as parameters of its own, so that it
// keeps them when the page's world loses them after the preloads ran
// (a page that shares the preload's world and did not ask for Node.js).
const kPreloadParameters = ['exports', 'require', 'module', '__filename',
  '__dirname', 'process', 'Buffer', 'global', 'setImmediate',
  'clearImmediate'];
const nodeGlobals = [process, Buffer, globalThis, setImmediate,
  clearImmediate];

function loadPreload(file) {
  const filename = path.resolve(String(file));
  const preloadModule = new Module(filename, pageModule);
  preloadModule.filename = filename;
  preloadModule.paths = Module._nodeModulePaths(path.dirname(filename));
  const source = stripBOM(fs.readFileSync(filename, 'utf8'));
  const body = compileFunction(source, kPreloadParameters, { filename });
  Reflect.apply(body, preloadModule.exports, [preloadModule.exports,
    makeRequireFunction(preloadModule), preloadModule, filename,
    path.dirname(filename), ...nodeGlobals]);
  preloadModule.loaded = true;
}

// The preload scripts run before the page's own, each in turn: one that
// throws is reported on the page's contents and the next one still runs.
// An error answer (no session) leaves the page without preloads.
let preloads = null;
try {
  preloads = readAnswer(frameIpc.sendSync(true, kPreloadScriptsChannel, []));
} catch {}
if (Array.isArray(preloads)) {
  for (const preload of preloads) {
    const file = String(preload && typeof preload === 'object'
      ? preload.path : preload);
    try {
      loadPreload(file);
    } catch (error) {
      frameIpc.send(true, kPreloadErrorChannel, [file, describeThrown(error)]);
    }
  }
}
