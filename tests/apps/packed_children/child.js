// A utility child whose script and modules live in the archive.
const { mainPort } = require('vireo');
const { describe } = require('./helper');

mainPort.postMessage(describe('child'));
