// Preload set-up of a sandboxed renderer, which runs without Node.js.
// Called as a function of the binding object: `binding.get(name)` loads a
// native module, `binding.compileAndRunScript(text)` runs a script in
// this context and `binding.process` is the page's small process object.
// Runs the page's preload scripts, asked of the browser with their
// sources, as functions of (require, process, binding).
'use strict';

const kHiddenEmitterKey = 'preloadEmitter';
const kPreloadScriptsChannel = 'vireo-preload-scripts';
// Sent on the internal channel: a preload script that threw.
const kPreloadErrorChannel = 'vireo-preload-error';
const { setHiddenValue } = binding.get('script_utilities');
const { createFrameIpcObject, readAnswer } = binding.get('renderer_ipc');
const frameIpc = createFrameIpcObject();

// The process object hears the document phases and "exit" through the
// hidden emitter the client calls.
const listeners = new Map();
const pageProcess = binding.process;
pageProcess.on = (name, listener) => {
  if (!listeners.has(name)) listeners.set(name, []);
  listeners.get(name).push(listener);
  return pageProcess;
};
pageProcess.removeListener = (name, listener) => {
  const list = listeners.get(name) || [];
  const at = list.indexOf(listener);
  if (at >= 0) list.splice(at, 1);
  return pageProcess;
};
pageProcess.once = (name, listener) => {
  const once = (...args) => {
    pageProcess.removeListener(name, once);
    listener(...args);
  };
  return pageProcess.on(name, once);
};
setHiddenValue(globalThis, kHiddenEmitterKey, (name, ...args) => {
  for (const listener of [...(listeners.get(name) || [])]) {
    listener(...args);
  }
});

// The page-side IPC object of sandboxed pages: sends only; messages of
// the main script arrive through the hidden handler.
const ipcListeners = new Map();
const ipc = {
  send: (channel, ...args) => frameIpc.send(false, channel, args),
  // The handler's value, or a rejection with its error.
  invoke: async (channel, ...args) =>
    readAnswer(await frameIpc.invoke(false, channel, args)),
  // The value the main script answered, or its listener's error thrown.
  sendSync: (channel, ...args) =>
    readAnswer(frameIpc.sendSync(false, channel, args)),
  toEmbedder: (channel, ...args) => frameIpc.toEmbedder(channel, args),
  postMessage: (channel, message, transfer) =>
    frameIpc.postMessage(channel, message, transfer),
  on(channel, listener) {
    if (!ipcListeners.has(channel)) ipcListeners.set(channel, []);
    ipcListeners.get(channel).push(listener);
    return ipc;
  },
};
setHiddenValue(globalThis, 'messageHandler', {
  onMessage(internal, channel, ports, payload) {
    if (internal) return;
    const args = Array.isArray(payload) ? payload : [payload];
    for (const listener of [...(ipcListeners.get(channel) || [])]) {
      listener({ sender: ipc, ports }, ...args);
    }
  },
});

// The bridge's four functions put values into the page's other worlds.
const bridge = Object.freeze({ __proto__: null, ...binding.get('world_bridge') });
// The renderer's own crash-report keys.
const crashReporter = Object.freeze({ __proto__: null, ...binding.get('crash_keys') });
// The frame the script runs in, and through it this renderer's others.
const { pageFrame } = binding.get('renderer_frame');
const fileUtils = Object.freeze({ __proto__: null, ...binding.get('file_utils') });
const modules = Object.freeze({
  __proto__: null, ipc, bridge, crashReporter, pageFrame, fileUtils,
});
// Preloads reach the page-side modules and the build's fixed answers; the
// script utilities stay with this bundle. Plain comparisons: a page that
// shares this world may have replaced the built-ins' methods by now.
const nativeGet = binding.get;
function preloadModule(name) {
  if (name !== 'renderer_ipc' && name !== 'world_bridge' &&
      name !== 'crash_keys' && name !== 'build_features') {
    throw new Error(`No native module ${name}`);
  }
  return nativeGet(name);
}
function preloadRequire(name) {
  if (name === 'vireo') return modules;
  return preloadModule(name);
}
const preloadBinding = Object.freeze({
  __proto__: null,
  get: preloadModule,
  compileAndRunScript: binding.compileAndRunScript,
  process: pageProcess,
});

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

// Each preload runs in turn; one that does not compile or throws is
// reported on the page's contents and the next one still runs.
// An error answer (no session) leaves the page without preloads.
let preloads = null;
try {
  preloads = readAnswer(frameIpc.sendSync(true, kPreloadScriptsChannel, []));
} catch {}
if (Array.isArray(preloads)) {
  for (const preload of preloads) {
    if (!preload || typeof preload.source !== 'string') continue;
    const file = String(preload.path);
    try {
      // Named after its file, so the stacks of what it throws say where.
      const run = binding.compileAndRunScript(
        `(function(require, process, binding) {${preload.source}\n})` +
        `\n//# sourceURL=${file.replace(/[\r\n]/g, '')}`);
      run(preloadRequire, pageProcess, preloadBinding);
    } catch (error) {
      frameIpc.send(true, kPreloadErrorChannel, [file, describeThrown(error)]);
    }
  }
}
