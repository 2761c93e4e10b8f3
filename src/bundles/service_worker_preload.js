// Preload set-up of a service worker's preload realm, which runs without
// Node.js next to the worker's own context. Called as a function of the
// binding object: `binding.get(name)` loads a native module,
// `binding.compileAndRunScript(text)` runs a script in the realm and
// `binding.process` is the realm's small process object. Installs the
// hidden handler of the main script's messages and offers the realm's
// modules as require('vireo').
'use strict';

const { setHiddenValue } = binding.get('script_utilities');

const listeners = new Map();
const realmProcess = binding.process;
realmProcess.on = (name, listener) => {
  if (!listeners.has(name)) listeners.set(name, []);
  listeners.get(name).push(listener);
  return realmProcess;
};
realmProcess.emit = (name, ...args) => {
  for (const listener of [...(listeners.get(name) || [])]) {
    listener(...args);
  }
  return listeners.has(name);
};

// The realm's own road to the main script; absent when the browser gave
// the worker none.
const { createPreloadIpcObject, readAnswer } = binding.get('renderer_ipc');
const realmIpc = createPreloadIpcObject();

// Messages of the main script arrive as calls of their channel's
// listeners, with an event object first; the realm's go to the session.
const ipcListeners = new Map();
const ipc = {
  send(channel, ...args) {
    if (realmIpc) realmIpc.send(false, channel, args);
  },
  async invoke(channel, ...args) {
    if (!realmIpc) throw new Error('The service worker has no main process');
    return readAnswer(await realmIpc.invoke(false, channel, args));
  },
  on(channel, listener) {
    if (!ipcListeners.has(channel)) ipcListeners.set(channel, []);
    ipcListeners.get(channel).push(listener);
    return ipc;
  },
  removeListener(channel, listener) {
    const list = ipcListeners.get(channel) || [];
    const at = list.indexOf(listener);
    if (at >= 0) list.splice(at, 1);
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

// The bridge puts values into the service worker's own context (world 0).
const bridge = Object.freeze({ __proto__: null, ...binding.get('world_bridge') });
const modules = Object.freeze({ __proto__: null, ipc, bridge });
// The realm's scripts reach the bridge and the build's fixed answers; the
// script utilities stay with this bundle.
const nativeGet = binding.get;
globalThis.require = (name) => {
  if (name === 'vireo') return modules;
  if (name !== 'world_bridge' && name !== 'build_features') {
    throw new Error(`No native module ${name}`);
  }
  return nativeGet(name);
};
globalThis.process = realmProcess;

// The session's service-worker preloads run in turn; one that throws is
// reported to the main process and the next one still runs.
let preloads = null;
try {
  preloads = realmIpc &&
      readAnswer(realmIpc.sendSync(true, 'vireo-preload-scripts', []));
} catch {}
if (Array.isArray(preloads)) {
  for (const preload of preloads) {
    if (!preload || typeof preload.source !== 'string') continue;
    const file = String(preload.path);
    const run = binding.compileAndRunScript(
      `(function(require, process) {${preload.source}\n})` +
      `\n//# sourceURL=${file.replace(/[\r\n]/g, '')}`);
    try {
      run(globalThis.require, realmProcess);
    } catch (error) {
      let thrown;
      try {
        thrown = error instanceof Error
          ? { isError: true, name: error.name, message: error.message }
          : String(error);
      } catch {
        thrown = 'a value that does not convert';
      }
      realmIpc.send(true, 'vireo-preload-error', [file, thrown]);
    }
  }
}
