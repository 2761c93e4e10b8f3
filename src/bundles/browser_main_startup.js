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

// The archive layer the common bundle installed.
const { archiveProblem, stripByteOrderMark } = common;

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
const kPreloadErrorChannel = 'vireo-preload-error';
function checkArgument(value, type, position, name) {
  if (typeof value !== type) {
    throw new TypeError(`Argument ${position} (${name}) must be a ${type}: ` +
        `a value of type ${typeof value} was given.`);
  }
}
class MainIpc extends EventEmitter {
  constructor() {
    super();
    this._handlers = new Map();
  }
  handle(channel, handler) {
    checkArgument(channel, 'string', 1, 'channel');
    checkArgument(handler, 'function', 2, 'handler');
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
// The preload scripts of a page's frame: each path with its text, for a
// sandboxed renderer that reads no files. One that cannot be read is
// reported on the page and left out.
internalIpc.on(kPreloadScriptsChannel, (event) => {
  if (event.type === 'service-worker') {
    event.returnValue = serviceWorkerPreloads(event.session);
    return;
  }
  const sender = event.sender;
  const scripts = sender && typeof sender._getPreloadScripts === 'function'
    ? sender._getPreloadScripts() : [];
  const answer = [];
  for (const { path: file, error } of scripts) {
    // A listener of the report may have destroyed the page.
    if (sender.isDestroyed()) break;
    if (error !== undefined) {
      sender._reportPreloadError(file, error);
      continue;
    }
    try {
      // A relative path the session accepted counts from the current
      // folder, as for the read here.
      const source = fs.readFileSync(file, 'utf8');
      answer.push({ path: path.resolve(file), source });
    } catch (readError) {
      sender._reportPreloadError(file, readError);
    }
  }
  event.returnValue = answer;
});
// The session's service-worker preloads, for a worker's preload realm; one
// that cannot be read is left out with a process warning.
function serviceWorkerPreloads(workerSession) {
  const answer = [];
  const scripts = workerSession ? workerSession.getPreloadScripts() : [];
  for (const script of scripts) {
    if (script.type !== 'service-worker') continue;
    try {
      const source = fs.readFileSync(script.filePath, 'utf8');
      answer.push({ path: path.resolve(script.filePath), source });
    } catch (readError) {
      process.emitWarning(`The service-worker preload ${script.filePath} ` +
          `could not be read: ${readError.message}`);
    }
  }
  return answer;
}
// A preload script that threw in its frame: the renderer sends what it
// threw, an error as its plain fields, which become an error of the same
// kind here.
const kErrorKinds = {
  Error, EvalError, RangeError, ReferenceError, SyntaxError, TypeError,
  URIError,
};
internalIpc.on(kPreloadErrorChannel, (event, file, thrown) => {
  if (event.type === 'service-worker') {
    const text = thrown && typeof thrown === 'object'
      ? `${thrown.name}: ${thrown.message}` : String(thrown);
    process.emitWarning(`The service-worker preload ${file} threw ${text}`);
    return;
  }
  const sender = event.sender;
  if (!sender || typeof sender._reportPreloadError !== 'function') return;
  let error = thrown;
  if (thrown && typeof thrown === 'object' && thrown.isError === true) {
    const name = String(thrown.name);
    const Kind = Object.hasOwn(kErrorKinds, name) ? kErrorKinds[name] : Error;
    error = new Kind(String(thrown.message));
    if (error.name !== name) error.name = name;
    if (typeof thrown.stack === 'string') error.stack = thrown.stack;
  }
  sender._reportPreloadError(String(file), error);
});

const { getHiddenValue: readHidden } =
    process._linkedBinding('script_utilities');
function ipcOf(event) {
  return readHidden(event, 'internal') === true ? internalIpc : ipc;
}
// What a page hears of a handler that threw: the message and the class
// name of what it threw. Its stack stays in the main process.
function errorAnswer(thrown) {
  const isError = thrown !== null && typeof thrown === 'object' &&
      thrown.message !== undefined;
  try {
    return isError
      ? { error: String(thrown.message), name: String(thrown.name) }
      : { error: String(thrown) };
  } catch {
    return { error: 'The handler threw a value that does not convert' };
  }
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
  // Blocking sends are answered as requests are, so that a listener that
  // throws ends the page's wait with its error.
  this.on('page-message-sync', (event, channel, args) => {
    const answer = answerOf(event);
    let answered = false;
    Object.defineProperty(event, 'returnValue', {
      __proto__: null,
      configurable: true,
      set(value) {
        answer.answer({ result: value });
        answered = true;
      },
    });
    const target = ipcOf(event);
    if (target.listenerCount(channel) === 0) {
      answer.answer({ result: null });
      return;
    }
    try {
      target.emit(channel, event, ...(Array.isArray(args) ? args : [args]));
    } catch (error) {
      if (!answered) answer.answer(errorAnswer(error));
      throw error;
    }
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
      answer.answer(errorAnswer(error));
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
// A window message hook gets its two parameters as Buffers of their own,
// copied from the mailbox the window wrote them to.
{
  const { alloc: bufferAlloc } = require('buffer').Buffer;
  const mailbox = new Uint8Array(16);
  process._linkedBinding('base_window').setMessageHookCaller((hook) => {
    const wparam = bufferAlloc(8);
    const lparam = bufferAlloc(8);
    for (let i = 0; i < 8; ++i) {
      wparam[i] = mailbox[i];
      lparam[i] = mailbox[i + 8];
    }
    hook(wparam, lparam);
  }, mailbox);
}
const { View } = process._linkedBinding('view');
const { WebPageWindow } = process._linkedBinding('web_window');
const { WebContentsView } = process._linkedBinding('web_page_view');
const { ImageView } = process._linkedBinding('image_view');
Object.setPrototypeOf(WebPageWindow.prototype, BaseWindow.prototype);
Object.setPrototypeOf(WebPageWindow, BaseWindow);
Object.setPrototypeOf(WebContentsView.prototype, View.prototype);
Object.setPrototypeOf(WebContentsView, View);
Object.setPrototypeOf(ImageView.prototype, View.prototype);
Object.setPrototypeOf(ImageView, View);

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
// The main process's objects of service workers: `send` reaches the
// worker's preload realm as a frame's `send` reaches its page.
const { ServiceWorkerMain } = process._linkedBinding('service_worker_main');
ServiceWorkerMain.prototype.send = function(channel, ...args) {
  this._send(false, channel, args);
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
  ImageView,
  app,
  applicationEvents:
      process._linkedBinding('application_events').applicationEvents,
  autoUpdater: process._linkedBinding('auto_updater').autoUpdater,
  BaseWindow: process._linkedBinding('base_window').BaseWindow,
  ServiceWorkerMain,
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
  net: process._linkedBinding('net'),
  Notification: Object.assign(
      process._linkedBinding('notification').Notification,
      { isSupported: process._linkedBinding('notification').isSupported }),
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
