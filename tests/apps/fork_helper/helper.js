// A plain Node helper: no process type, no application module.
let vireo = 'absent';
try {
  require('vireo');
  vireo = 'present';
} catch {
  // Expected in a plain Node process.
}
console.log(`helper ${typeof process.type} vireo:${vireo} ` +
            `args:${process.argv.slice(2).join(',')}`);
process.on('message', (message) => {
  process.send({
    answer: message.question,
    mode: process.env.VIREO_NODE_MODE,
    mark: process.env.HELPER_MARK ?? null,
  });
  process.disconnect();
  process.exitCode = 3;
});
