// Start-up of the browser process. Called as a function of Node's
// `process` object and its built-in `require`; finds the application,
// makes the runtime's modules reachable as require('vireo') and loads the
// application's main script.
'use strict';

const {
  prepareMainThreadExecution,
  markBootstrapComplete,
} = require('internal/process/pre_execution');
// With a start callback Node prepares no main script itself.
prepareMainThreadExecution(false);
markBootstrapComplete();

const EventEmitter = require('events');
const fs = require('fs');
const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// Every emitting class of the runtime inherits this prototype.
process._linkedBinding('event_emitter')
    .setEventEmitterPrototype(EventEmitter.prototype);

// The application object: a native object that emits the lifecycle's
// events.
const { app } = process._linkedBinding('app');
Object.setPrototypeOf(app, EventEmitter.prototype);

const modules = {
  app,
  autoUpdater: process._linkedBinding('auto_updater').autoUpdater,
  contentTracing: process._linkedBinding('content_tracing'),
  crashReporter: process._linkedBinding('crash_reporter'),
};
const originalLoad = Module._load;
Module._load = function(request, parent, isMain) {
  if (request === 'vireo') {
    return modules;
  }
  return Reflect.apply(originalLoad, this, [request, parent, isMain]);
};

// The application: the first plain argument (a folder with a package.json
// whose "main" names the main script, or the main script itself), else the
// "app" folder beside the runtime's resources.
function findApplication() {
  // argv[1] is the runtime's own start-up marker.
  for (const arg of process.argv.slice(2)) {
    if (arg === '--') {
      break;
    }
    if (!arg.startsWith('-')) {
      return path.resolve(arg);
    }
  }
  const bundled = path.join(process.resourcesPath, 'app');
  return fs.existsSync(bundled) ? bundled : null;
}

function findMainScript(appPath) {
  if (!fs.statSync(appPath, { throwIfNoEntry: false })?.isDirectory()) {
    return appPath;
  }
  const packagePath = path.join(appPath, 'package.json');
  let main = 'index.js';
  if (fs.existsSync(packagePath)) {
    const { main: packageMain } =
        JSON.parse(fs.readFileSync(packagePath, 'utf8'));
    if (typeof packageMain === 'string' && packageMain !== '') {
      main = packageMain;
    }
  }
  return path.join(appPath, main);
}

// Loaded on the first tick, outside this function, so that an exception of
// the main script's first turn takes Node's uncaught-exception path.
process.nextTick(() => {
  const appPath = findApplication();
  if (appPath === null) {
    throw new Error('No application to run: give a folder with a ' +
                    'package.json, or a script');
  }
  Module._load(findMainScript(appPath), null, true);
  process.setMainLoaded();
});
