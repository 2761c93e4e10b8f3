// Start of the Node service of a utility process. Called as a function of
// Node's `process` object and its built-in `require`; makes the runtime's
// utility modules reachable as require('vireo') and loads the script the
// browser named.
'use strict';

// The host puts its start-up marker at argv[1]; the script sees the
// executable and the arguments it was given.
process.argv.splice(1, 1);

const EventEmitter = require('events');
const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// Every emitting class of the runtime inherits this prototype.
process._linkedBinding('event_emitter')
    .setEventEmitterPrototype(EventEmitter.prototype);

// The port to the browser's utility process object: messages wait until
// the script starts it.
const mainPort = process._linkedBinding('main_process_port').getPortToBrowser();

const modules = {
  mainPort,
  createMessageChannel: process._linkedBinding('message_channel').newChannel,
  net: process._linkedBinding('net'),
  systemPreferences:
      process._linkedBinding('system_preferences').systemPreferences,
};
const originalLoad = Module._load;
Module._load = function(request, parent, isMain) {
  if (request === 'vireo') {
    return modules;
  }
  return Reflect.apply(originalLoad, this, [request, parent, isMain]);
};

const scriptPath = process.utilityMainScriptPath;
delete process.utilityMainScriptPath;
// Loaded on the first tick, so that an exception of the script takes Node's
// uncaught-exception road.
process.nextTick(() => {
  Module._load(path.resolve(scriptPath), null, true);
});
