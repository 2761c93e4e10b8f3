onmessage = (e) => postMessage(`${e.data} pong`);
