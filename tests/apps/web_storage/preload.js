// The preload's world: its own storage objects over the page's items. It
// reports what it sees, forwards its storage events, and reads on request.
const { ipc } = require('vireo');

ipc.send('preload-seen', {
  own: Object.getPrototypeOf(localStorage) === Storage.prototype,
  lasting: localStorage.getItem('lasting'),
});
window.onstorage = (event) => ipc.send('preload-heard', {
  key: event.key, newValue: event.newValue,
  own: event.storageArea === localStorage,
});
ipc.on('preload-read', (event, key) =>
  ipc.send('preload-read', localStorage.getItem(key)));
