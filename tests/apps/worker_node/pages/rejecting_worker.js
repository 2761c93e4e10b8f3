// A rejection nobody handles is reported; the worker goes on.
Promise.reject(new Error('nobody handles this'));
setTimeout(() => postMessage('still running ' + typeof process), 50);
