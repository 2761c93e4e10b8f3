// About 64 MB of live objects, the same in the page and in plain Node.
globalThis.kept = Array.from({ length: 500000 },
  (_, i) => ({ index: i, text: 'item ' + i, list: [i, i + 1] }));
