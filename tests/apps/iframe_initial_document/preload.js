// Tells the main script each document this preload ran for, with the
// origin its page runs with and what the page wrote there before.
const { ipc, pageFrame } = require('vireo');

pageFrame.executeJavaScript('[origin, document.body && document.body.textContent]')
  .then(([origin, text]) => ipc.send('preload-ran', location.href, origin, text));
