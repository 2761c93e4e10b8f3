// The page's preload, read by the renderer from the archive.
const { ipc } = require('vireo');
const { describe } = require('./helper');

ipc.send('preload', describe('preload'));
