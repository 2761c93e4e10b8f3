setTimeout(() => { undefined.inWorker; }, 0);
setTimeout(() => postMessage(`alive ${typeof require}`), 50);
