// Uses the handle its page sends and sends it back.
onmessage = async ({ data }) => {
  const settle = (promise) => promise.then((v) => v, (e) => e.name);
  const { handle } = data;
  const answer = { isHandle: handle instanceof FileSystemFileHandle,
    name: handle.name, state: await settle(handle.queryPermission()),
    text: await settle(handle.getFile().then((file) => file.text())),
    pickers: typeof showOpenFilePicker };
  if (data.write) {
    answer.wrote = await settle((async () => {
      const stream = await handle.createWritable();
      await stream.write(data.write);
      await stream.close();
      return 'written';
    })());
  }
  if (data.readOnly) {
    // No user activation here: what would ask the user fails.
    answer.refusals = [
      await settle(data.readOnly.requestPermission({ mode: 'readwrite' })),
      await settle(data.readOnly.createWritable())];
  }
  answer.back = handle;
  postMessage(answer);
};
