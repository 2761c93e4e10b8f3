import { parentPort } from 'worker_threads';
import { where } from './esm/relative.mjs';

parentPort.postMessage(`module worker ${where}`);
