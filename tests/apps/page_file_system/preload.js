// A context-isolated preload: on a press, its world picks a folder with
// its own handle classes; what it saw goes to the main script.
const { ipc, pageFrame } = require('vireo');

window.addEventListener('click', () => {
  showDirectoryPicker().then(async (folder) => {
    ipc.send('isolated-file-system', {
      name: folder.name,
      read: await folder.queryPermission(),
      write: await folder.queryPermission({ mode: 'readwrite' }),
      same: await folder.isSameEntry(folder),
      // The page's world holds none of this world's handles.
      mainWorld: await pageFrame.executeJavaScript(
        "typeof window.handles.tree === 'undefined' ? 'none' : 'some'"),
    });
  }).catch((error) => ipc.send('isolated-file-system',
    { error: error.name, message: error.message }));
});
