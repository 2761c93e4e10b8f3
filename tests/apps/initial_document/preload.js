// Tells the main script each document this preload ran for, with the
// origin its page runs with.
const { ipc, pageFrame } = require('vireo');

pageFrame.executeJavaScript('origin').then((origin) =>
  ipc.send('preload-ran', location.href, origin));
