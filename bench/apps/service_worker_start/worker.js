// The script both kinds of worker run: a little work, then a message to
// whoever listens.
let sum = 0;
for (let i = 0; i < 1000; ++i) sum += i;
if (typeof postMessage === 'function') postMessage(sum);
