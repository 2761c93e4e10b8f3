// Start of Node.js in a page's dedicated worker. Called as a function of
// Node's `process` object and its built-in `require`; makes `require`,
// `module` and `process` globals of the worker and lets Node's timers
// serve it, so that they run with the worker's own loop.
'use strict';

// The host puts its start-up marker at argv[1].
process.argv.splice(1, 1);

const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

// The worker's own require resolves from the current directory, as a
// script there would.
const workerModule = new Module(path.join(process.cwd(), '[worker]'), null);
workerModule.filename = workerModule.id;
workerModule.paths = Module._nodeModulePaths(process.cwd());
const workerRequire = (id) => workerModule.require(id);
workerRequire.resolve = (request) =>
  Module._resolveFilename(request, workerModule, false);
globalThis.require = workerRequire;
globalThis.module = workerModule;
globalThis.process = process;

const timers = require('timers');
for (const name of ['setTimeout', 'clearTimeout', 'setInterval',
  'clearInterval', 'setImmediate', 'clearImmediate']) {
  globalThis[name] = timers[name];
}
