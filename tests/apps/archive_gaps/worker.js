const { parentPort, workerData } = require('worker_threads');
const { describe } = require('./helper');

parentPort.postMessage(`${describe('worker')} ${workerData}`);
