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

// Messages of the main script arrive as calls of their channel's
// listeners, with an event object first.
const ipcListeners = new Map();
const ipc = {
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
