// The net module's checks from a main script. Run with
// --host-rules="MAP gone.test ~NOTFOUND, MAP app.test 127.0.0.1" so that no
// lookup leaves the machine. Prints each failed check and exits 1 when any
// failed.
const { app, net } = require('vireo');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return e instanceof TypeError ? 'TypeError' : e.message;
  }
  return null;
};

check('names', JSON.stringify(Object.keys(net)) ===
  '["isOnline","isValidHeaderName","isValidHeaderValue","createUrlLoader",' +
  '"fileURLToFilePath","resolveHost"]');
const controls = process._linkedBinding('net_test');
// The browser's notifier reads the machine: Ethernet or Wi-Fi when any
// interface but loopback is up with an address, none otherwise.
const connected = Object.values(require('os').networkInterfaces())
  .some((addresses) => addresses.some((address) => !address.internal));
const machineType = controls.getConnectionType();
check(`machine-type ${machineType}`,
  connected ? [1, 2].includes(machineType) : machineType === 6);
check('online-from-machine', net.isOnline() === connected);
// The controls take the machine's notifier over and pin its type.
controls.setConnectionType(connected ? 6 : 1);
check('online-pinned', net.isOnline() === !connected);
controls.removeNotifier();
check('online-without-notifier', net.isOnline() === true &&
  controls.getConnectionType() === 0);
for (const [type, online] of [[6, false], [2, true], [0, true], [6, false]]) {
  controls.setConnectionType(type);
  check(`online-at-type-${type}`, net.isOnline() === online);
}
controls.removeNotifier();
check('online-after-notifier', net.isOnline() === true);

for (const [name, valid] of [['X-Test', true], ['a b', false], ['a:b', false],
  ['', false], ['é', false]]) {
  check(`header-name ${name}`, net.isValidHeaderName(name) === valid);
}
for (const [value, valid] of [['plain value', true], ['', true],
  ['a\r\nb', false], ['a\nb', false], ['a\0b', false]]) {
  check(`header-value ${JSON.stringify(value)}`,
    net.isValidHeaderValue(value) === valid);
}
check('header-non-string', thrown(() => net.isValidHeaderName(5)) === 'TypeError');

check('file-url', net.fileURLToFilePath('file:///tmp/a%20b/c.txt') ===
  '/tmp/a b/c.txt');
for (const url of ['http://x', 'not a url']) {
  const message = thrown(() => net.fileURLToFilePath(url));
  check(`file-url-error ${url}`, typeof message === 'string' &&
    message.length === 34);
}
check('file-url-non-string',
  thrown(() => net.fileURLToFilePath(1)) === 'TypeError');

check('resolve-non-string', thrown(() => net.resolveHost(5)) === 'TypeError');
check('resolve-bad-options',
  thrown(() => net.resolveHost('localhost', 5)) === 'TypeError');

app.whenReady().then(async () => {
  const local = await net.resolveHost('localhost');
  check('localhost', JSON.stringify(local) === JSON.stringify({
    endpoints: [{ address: '::1', family: 'ipv6' },
      { address: '127.0.0.1', family: 'ipv4' }] }));
  const v4 = await net.resolveHost('localhost', { queryType: 'A' });
  check('query-type', v4.endpoints.length === 1 &&
    v4.endpoints[0].family === 'ipv4');
  const mapped = await net.resolveHost('app.test');
  check('host-rules', mapped.endpoints[0]?.address === '127.0.0.1');
  const literal = await net.resolveHost('10.1.2.3', { cacheUsage: 'nonsense' });
  check('literal', literal.endpoints[0]?.address === '10.1.2.3');
  const failed = await net.resolveHost('gone.test').then(
    () => 'resolved', (e) => e.message);
  check('not-found', failed === 'net::ERR_NAME_NOT_RESOLVED');

  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
