// Checks the application object's paths, locales, accessibility, GPU and
// sandbox entries, printing one line per check. Run with two --no-sandbox
// switches, a user-data directory of its own and LANG=fr_FR.UTF-8.
const { app } = require('vireo');
const path = require('path');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const errorOf = (fn) => {
  try {
    fn();
  } catch (error) {
    return error.message;
  }
  return null;
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const userData = app.getPath('userData');
check('packaged', app.isPackaged === false);
check('path-unknown', errorOf(() => app.getPath('nope')) ===
  "Failed to get 'nope' path");
check('path-no-key', errorOf(() => app.getPath('desktop')) ===
  "Failed to get 'desktop' path");
// The relative path is refused first, even for an unknown name.
check('path-relative', errorOf(() => app.setPath('nope', 'a/b')) ===
  'Path must be absolute');
check('path-refused', errorOf(() => app.setPath('nope', '/tmp')) ===
  'Failed to set path' && errorOf(() => app.setPath('startMenu', '/tmp')) ===
  'Failed to set path');

app.setAppLogsPath();
check('logs-default', app.getPath('logs') === path.join(userData, 'logs'));
app.setAppLogsPath(path.join(userData, 'my-logs'));
check('logs-set', app.getPath('logs') === path.join(userData, 'my-logs'));
check('logs-relative', errorOf(() => app.setAppLogsPath('logs')) ===
  'Path must be absolute');

const names = ['appData', 'assets', 'cache', 'crashDumps', 'documents',
  'downloads', 'exe', 'home', 'localAppData', 'logs', 'module', 'music',
  'pictures', 'recent', 'sessionData', 'temp', 'userData', 'videos'];
check('paths-readable', names.every((name) => app.getPath(name) !== ''));
const setAll = names.every((name) => {
  const wanted = path.join(userData, 'set', name);
  app.setPath(name, wanted);
  return app.getPath(name) === wanted;
});
check('paths-set', setAll);

check('locale', typeof app.getLocale() === 'string');
check('country', app.getLocaleCountryCode() === 'FR');
check('system-locale-early', errorOf(() => app.getSystemLocale()) ===
  'app.getSystemLocale() can only be called after app is ready');
check('activity', app.setActivityType('any') === undefined);

check('a11y-early', errorOf(() => app.setAccessibilitySupportFeatures([])) ===
  'app.setAccessibilitySupportFeatures() can only be called after app is ' +
  'ready' && errorOf(() => app.setAccessibilitySupportEnabled(true)) ===
  'app.setAccessibilitySupportEnabled() can only be called after app is ready');

check('gpu-before', app.isHardwareAccelerationEnabled() === true &&
  controls.gpuState()[2] === false);
app.disableHardwareAcceleration();
app.disableDomainBlockingFor3DAPIs();
check('gpu-pending', app.isHardwareAccelerationEnabled() === false);
app.enableSandbox();
const argv = controls.commandLineArgv();
check('sandbox', !argv.includes('--no-sandbox') &&
  argv.includes('--enable-sandbox'));

const a11yEvents = [];
app.on('accessibility-support-changed', (event, enabled) => {
  a11yEvents.push(enabled);
});

app.whenReady().then(() => setTimeout(afterReady, 0));

const rejection = (promise) => promise.then(() => null, (e) => e.message);

async function checkGpuAndMetrics() {
  const metrics = app.getAppMetrics();
  check('metrics', metrics[0].pid === process.pid &&
    metrics[0].type === 'Browser' && same(Object.keys(metrics[0]),
    ['cpu', 'pid', 'type', 'creationTime', 'memory', 'integrityLevel',
      'sandboxed']) && same(Object.keys(metrics[0].cpu),
    ['cumulativeCPUUsage', 'percentCPUUsage', 'idleWakeupsPerSecond']) &&
    metrics[0].creationTime <= Date.now() && metrics[0].creationTime > 0 &&
    metrics[0].memory.workingSetSize > 0);
  controls.notifyChildProcess('launched', 6, 7, process.pid, 'network',
    'Network Service', 0, 0);
  const child = app.getAppMetrics()[1];
  controls.notifyChildProcess('disconnected', 6, 7, 0, '', '', 0, 0);
  check('metrics-child', child.serviceName === 'network' &&
    child.name === 'Network Service' && app.getAppMetrics().length === 1);

  check('gpu-features', app.getGPUFeatureStatus().gpu_compositing ===
    'disabled_software');
  check('gpu-info-type', await rejection(app.getGPUInfo('')) ===
    "Invalid info type. Use 'complete' or 'basic'");
  const basic = await app.getGPUInfo('basic');
  // The machine's display adapters, else the software one.
  check('gpu-basic', Array.isArray(basic.gpuDevice) &&
    basic.gpuDevice[0].active === true &&
    typeof basic.gpuDevice[0].vendorId === 'number' &&
    basic.auxAttributes.inProcessGpu === false &&
    !('glRenderer' in basic && basic.glRenderer !== ''));
  const [first, second] = await Promise.all([app.getGPUInfo('complete'),
    app.getGPUInfo('complete')]);
  check('gpu-complete', same(first, second) && first !== second &&
    first.glRenderer !== '');
  controls.setGpuAccess(false, 'blocked by test');
  check('gpu-denied', await rejection(app.getGPUInfo('basic')) ===
    'GPU access not allowed. Reason: blocked by test');
  controls.setGpuAccess(true, '');
  // Read-only: assigning leaves it as it was.
  app.runningUnderARM64Translation = true;
  check('arm64', app.runningUnderARM64Translation === false);
}

async function afterReady() {
  await checkGpuAndMetrics();
  // The record made after the switches were asked for has them.
  check('gpu-applied', same(controls.gpuState(), [false, false, true]) &&
    app.isHardwareAccelerationEnabled() === false);
  check('gpu-late', errorOf(() => app.disableHardwareAcceleration()) ===
    'app.disableHardwareAcceleration() can only be called before app is ' +
    'ready' && errorOf(() => app.disableDomainBlockingFor3DAPIs()) ===
    'app.disableDomainBlockingFor3DAPIs() can only be called before app is ' +
    'ready' && errorOf(() => app.enableSandbox()) ===
    'app.enableSandbox() can only be called before app is ready');
  check('system-locale', typeof app.getSystemLocale() === 'string');

  check('a11y-none', app.isAccessibilitySupportEnabled() === false &&
    same(app.getAccessibilitySupportFeatures(), []));
  app.setAccessibilitySupportFeatures(['screenReader', 'html', 'html']);
  check('a11y-features', same(app.getAccessibilitySupportFeatures(),
    ['html', 'screenReader']) && !app.isAccessibilitySupportEnabled());
  check('a11y-unknown', errorOf(() =>
    app.setAccessibilitySupportFeatures(['html', 'nope'])) ===
    'Unknown accessibility feature: nope' &&
    same(app.getAccessibilitySupportFeatures(), ['html', 'screenReader']));
  // The features already held stay.
  app.setAccessibilitySupportEnabled(true);
  check('a11y-kept', same(app.getAccessibilitySupportFeatures(),
    ['html', 'screenReader']) && !app.isAccessibilitySupportEnabled());
  app.setAccessibilitySupportFeatures([]);
  app.setAccessibilitySupportEnabled(true);
  check('a11y-complete', app.isAccessibilitySupportEnabled() && same(
    app.getAccessibilitySupportFeatures(),
    ['nativeAPIs', 'webContents', 'inlineTextBoxes', 'extendedProperties']));
  app.setAccessibilitySupportEnabled(false);
  controls.setPlatformAccessibilityMode(1 << 10);
  check('a11y-platform', same(app.getAccessibilitySupportFeatures(),
    ['screenReader']));
  check('a11y-events', same(a11yEvents, [false, false, false, true, false]));

  console.log(lines.join('\n'));
  app.quit();
}
