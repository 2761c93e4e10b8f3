// The page's fetch checks that read answers as they come, run in a
// dedicated worker: each message names one, the answer is its result.
const checks = {
  // The first chunk arrives while the server holds the rest back until
  // the worker asks for it.
  incremental: async () => {
    const response = await fetch('/chunks');
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    const first = decoder.decode((await reader.read()).value);
    await fetch('/release');
    let rest = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      rest += decoder.decode(value);
    }
    return `${first}|${rest}`;
  },
  // A worker that stops reading holds the server back, as a page does.
  backpressure: async () => {
    const response = await fetch('/big');
    const reader = response.body.getReader();
    await reader.read();
    const sent = Number(await (await fetch('/flushed')).text());
    await reader.cancel();
    return sent < 48 * 1024 * 1024 ? 'held back' : `sent ${sent}`;
  },
  byob: async () => {
    const response = await fetch('/json');
    const reader = response.body.getReader({ mode: 'byob' });
    const { value } = await reader.read(new Uint8Array(4));
    return `${value.constructor.name} ${value.length}`;
  },
  // Cancelling the body ends the load at the server.
  cancel: async () => {
    const response = await fetch('/hang?workerCancel');
    const reader = response.body.getReader();
    const { value } = await reader.read();
    await reader.cancel();
    return new TextDecoder().decode(value);
  },
  abort: async () => {
    const controller = new AbortController();
    const response = await fetch('/hang?workerAbort',
      { signal: controller.signal });
    const reader = response.body.getReader();
    await reader.read();
    controller.abort();
    try {
      await reader.read();
      return 'read on';
    } catch (error) {
      return error.name;
    }
  },
  // A broken connection errors the body; a refused scheme rejects.
  broken: async () => {
    const response = await fetch('/hang?workerBroken');
    const reader = response.body.getReader();
    await reader.read();
    await fetch('/break?workerBroken');
    let failed = 'none';
    try {
      for (;;) if ((await reader.read()).done) break;
    } catch (error) {
      failed = error.name;
    }
    let refused = 'none';
    try {
      await fetch('chrome://version');
    } catch (error) {
      refused = error.name;
    }
    return `${failed} ${refused}`;
  },
};

onmessage = async ({ data }) => {
  try {
    postMessage(await checks[data]());
  } catch (error) {
    postMessage(`threw ${error && error.name}: ${error && error.message}`);
  }
};
