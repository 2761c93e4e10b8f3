// Two runs on one user-data directory: the first (COOKIE_RUN=store) stores
// cookies in the default and a persistent partition and quits at once,
// the second (COOKIE_RUN=read) reads what came back. Prints "FAILED <why>"
// when a check does not hold and exits 1.
const assert = require('assert');
const { app, session } = require('vireo');

const url = 'http://a.test/';
const soon = () => Date.now() / 1000 + 3600;

app.whenReady().then(async () => {
  const partitions = ['', 'persist:runs', 'in-memory'];
  try {
    if (process.env.COOKIE_RUN === 'store') {
      for (const partition of partitions) {
        const { cookies } = session.fromPartition(partition);
        await cookies.set({ url, name: 'kept', value: partition || 'default',
          expirationDate: soon() });
        await cookies.set({ url, name: 'session', value: 'v' });
        await cookies.set({ url, name: 'expired', value: 'v',
          expirationDate: Date.now() / 1000 + 1 });
      }
      // No flush: quitting keeps what was stored.
      setTimeout(() => app.quit(), 1100);
      return;
    }
    const read = async (partition) =>
      (await session.fromPartition(partition).cookies.get({}))
        .map((c) => `${c.name}=${c.value}`);
    assert.deepStrictEqual(await read(''), ['kept=default']);
    assert.deepStrictEqual(await read('persist:runs'), ['kept=persist:runs']);
    assert.deepStrictEqual(await read('in-memory'), []);
    console.log('all checks passed');
  } catch (error) {
    console.log(`FAILED ${error.stack}`);
    process.exit(1);
  }
  app.quit();
});
