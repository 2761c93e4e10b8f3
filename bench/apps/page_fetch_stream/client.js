// Plain Node's fetch of the large body, read through its stream; prints
// "node-fetch <milliseconds>".
const url = process.argv[2];
(async () => {
  const t0 = performance.now();
  const response = await fetch(url);
  let size = 0;
  for await (const chunk of response.body) size += chunk.length;
  if (size !== 64 * 1024 * 1024) throw new Error(`short body: ${size}`);
  process.stdout.write(`node-fetch ${(performance.now() - t0).toFixed(3)}\n`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
