// A utility child's net module: host resolution through the resolver the
// browser made for it, and its own network-change notifier. Run with
// --host-rules="MAP gone.test ~NOTFOUND, MAP app.test 127.0.0.1" so that no
// lookup leaves the machine. Prints each failed check and exits 1 when any
// failed.
const os = require('os');
const path = require('path');
const { app, utilityProcess } = require('vireo');

const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};

// What the machine's interfaces say: connected when any interface but
// loopback is up with an address.
const connected = Object.values(os.networkInterfaces())
  .some((addresses) => addresses.some((address) => !address.internal));

app.whenReady().then(async () => {
  const child = utilityProcess.fork(path.join(__dirname, 'child.js'));
  child.postMessage({ lookups: [
    ['app.test'],
    ['localhost', { queryType: 'A' }],
    ['localhost'],
    ['gone.test'],
    ['10.1.2.3', { cacheUsage: 'disallowed', secureDnsPolicy: 'disable' }],
  ] });
  const { answers, online, connectionType } =
    await new Promise((resolve) => child.once('message', ({ data }) => resolve(data)));
  const [mapped, v4, local, gone, literal] = answers;
  check('host-rules', JSON.stringify(mapped) === JSON.stringify(
    { result: { endpoints: [{ address: '127.0.0.1', family: 'ipv4' }] } }),
  JSON.stringify(mapped));
  check('query-type', JSON.stringify(v4) === JSON.stringify(
    { result: { endpoints: [{ address: '127.0.0.1', family: 'ipv4' }] } }),
  JSON.stringify(v4));
  check('localhost', local.result?.endpoints.length === 2, JSON.stringify(local));
  check('not-found', gone.error === 'net::ERR_NAME_NOT_RESOLVED',
    JSON.stringify(gone));
  check('literal', literal.result?.endpoints[0]?.address === '10.1.2.3',
    JSON.stringify(literal));
  // The child's notifier reads the machine: Ethernet or Wi-Fi when
  // connected, none otherwise; never the no-notifier "unknown".
  check('connection-type', connected ? [1, 2].includes(connectionType)
    : connectionType === 6, `${connectionType} connected=${connected}`);
  check('online', online === connected, `${online} connected=${connected}`);

  child.kill();
  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
