// Checks the application object's host-resolver and proxy settings and its
// proxy lookups. Run with the proxy variables cleared and a user-data
// directory of its own. Prints each failed check and exits 1 when any
// failed.
const { app } = require('vireo');
const http = require('http');
const controls = process._linkedBinding('app_testing');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return { type: e instanceof TypeError ? 'TypeError' : 'Error',
      message: e.message };
  }
  return null;
};
const resolverEntries = () =>
  controls.journalEntries('network.ConfigureStubHostResolver(');
const storedProxy = () => JSON.parse(controls.localStatePref('proxy'));

const early = thrown(() => app.configureHostResolver({}));
check('configure-before-ready', early?.type === 'Error' &&
  early.message.length === 62);
const earlyProxy = app.setProxy({ mode: 'direct' }).then(
  () => 'resolved', (e) => e.message);

app.whenReady().then(async () => {
  const rejected = await earlyProxy;
  check('set-proxy-before-ready', rejected.length === 53);

  // Wrong types throw their TypeError and configure nothing.
  const configured = resolverEntries().length;
  for (const [options, length] of [
    [{ enableBuiltInResolver: 1 }, 39],
    [{ enableHappyEyeballs: 'yes' }, 37],
    [{ secureDnsMode: 'sometimes' }, 52],
    [{ secureDnsMode: 2 }, 52],
    [{ secureDnsServers: 'https://dns.example/dns-query' }, 44],
    [{ secureDnsServers: [7] }, 44],
    [{ enableAdditionalDnsQueryTypes: null }, 47],
    // The first bad option stops the reading.
    [{ enableBuiltInResolver: true, enableHappyEyeballs: 0,
      secureDnsMode: 'bad' }, 37],
  ]) {
    const error = thrown(() => app.configureHostResolver(options));
    check(`wrong-type ${JSON.stringify(options)}`,
      error?.type === 'TypeError' && error.message.length === length);
  }
  const bad = thrown(() => app.configureHostResolver({
    secureDnsMode: 'secure',
    secureDnsServers: ['https://dns.example/dns-query{?dns}', 'http://plain'],
  }));
  check('bad-template', bad?.type === 'TypeError' &&
    bad.message.length === 26 + 'http://plain'.length &&
    bad.message.endsWith(': http://plain'));
  check('nothing-configured', resolverEntries().length === configured);

  // Inherited options are not read.
  app.configureHostResolver(Object.create({ enableBuiltInResolver: 5 }));
  const defaults = resolverEntries().pop();
  check('defaults', defaults ===
    'network.ConfigureStubHostResolver(false, false, off, [], true)');
  app.configureHostResolver({
    enableBuiltInResolver: true, secureDnsMode: 'secure',
    secureDnsServers: ['https://dns.example/dns-query{?dns}',
      'https://other.example/q'],
    enableAdditionalDnsQueryTypes: false,
  });
  check('configured', resolverEntries().pop() ===
    'network.ConfigureStubHostResolver(true, false, secure, ' +
    '[https://dns.example/dns-query{?dns} https://other.example/q], false)');
  app.configureHostResolver({ secureDnsMode: 'automatic',
    secureDnsServers: [] });
  check('no-servers', resolverEntries().pop() ===
    'network.ConfigureStubHostResolver(false, false, automatic, [], true)');
  // A new service after a crash starts from the application's settings.
  app.configureHostResolver({ enableHappyEyeballs: true,
    secureDnsMode: 'secure', secureDnsServers: ['https://dns.example/q'] });
  const kept = 'network.ConfigureStubHostResolver(false, true, secure, ' +
    '[https://dns.example/q], true)';
  const beforeCrash = resolverEntries().length;
  controls.crashNetworkService();
  await controls.loadFromSystemContext('http://127.0.0.1:9/');
  const afterCrash = resolverEntries();
  check('kept-after-crash', afterCrash.length === beforeCrash + 1 &&
    afterCrash.pop() === kept);
  app.configureHostResolver({ secureDnsMode: 'off' });

  // A proxy the settings name: it answers each request itself, with the
  // target it was asked for.
  const proxy = http.createServer((request, response) => {
    response.end(`proxied ${request.url}`);
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  const proxyPort = proxy.address().port;

  check('system-direct', await app.resolveProxy('http://a.test/') ===
    'DIRECT');
  await app.setProxy({ pacScript: 'http://127.0.0.1:1/proxy.pac' });
  check('pac-stored', JSON.stringify(storedProxy()) === JSON.stringify({
    mode: 'pac_script', pac_mandatory: true,
    pac_url: 'http://127.0.0.1:1/proxy.pac' }));
  // No script engine runs the mandatory script: the lookup has no answer.
  check('pac-no-answer', await app.resolveProxy('http://a.test/') === '');

  await app.setProxy();
  check('fixed-empty', JSON.stringify(storedProxy()) === JSON.stringify({
    bypass_list: '', mode: 'fixed_servers', server: '' }));
  check('fixed-empty-direct', await app.resolveProxy('http://a.test/') ===
    'DIRECT');

  await app.setProxy({ proxyRules: `http=127.0.0.1:${proxyPort}`,
    proxyBypassRules: 'skip.test' });
  const answers = await Promise.all(['http://a.test/', 'https://a.test/',
    'http://skip.test/', 'http://127.0.0.1:9/'].map(
    (url) => app.resolveProxy(url)));
  check('per-scheme', JSON.stringify(answers) === JSON.stringify([
    `PROXY 127.0.0.1:${proxyPort}`, 'DIRECT', 'DIRECT', 'DIRECT']));
  // The system network context's loads go through it, asking in absolute
  // form; a bypassed name goes direct (to a port where nothing listens).
  const proxied = await controls.loadFromSystemContext('http://a.test/page');
  check('proxied-load', proxied.status === 200 &&
    proxied.body === 'proxied http://a.test/page');
  const bypassed = await controls.loadFromSystemContext('http://skip.test:9/');
  check('bypassed-load', bypassed.error !== 0 && bypassed.body === '');

  const unknown = await app.setProxy({ mode: 'sometimes' }).then(
    () => 'resolved', (e) => e.message);
  check('unknown-mode', unknown.length === 85);
  check('unknown-mode-stores-nothing',
    storedProxy().server === `http=127.0.0.1:${proxyPort}`);

  for (const [mode, options] of [['direct', {}], ['auto_detect', {}],
    ['system', {}], ['fixed_servers', { proxyRules: 'p.test:80' }]]) {
    await app.setProxy({ mode, ...options });
    check(`mode ${mode}`, storedProxy().mode === mode);
  }
  check('last-rules', await app.resolveProxy('ftp://a.test/') ===
    'PROXY p.test:80');
  check('resolve-non-string',
    thrown(() => app.resolveProxy(5))?.type === 'TypeError');

  proxy.close();
  for (const name of failures) console.error(`failed: ${name}`);
  if (failures.length) process.exit(1);
  app.quit();
});
