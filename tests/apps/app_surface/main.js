// Checks the application object's entries and the events the engine's
// child-process and GPU notices give, printing one line per check.
const { app } = require('vireo');
const controls = process._linkedBinding('app_testing');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const throwsTypeError = (fn) => {
  try {
    fn();
  } catch (error) {
    return error instanceof TypeError;
  }
  return false;
};

// Lifecycle entries ignore their receiver.
const { getName, setName, getVersion, setVersion, isReady } = app;
setName('Surface Test');
setVersion('2.3.4');
check('names', getName() === 'Surface Test' && getVersion() === '2.3.4');
setName('');
check('name-reset', app.getName() === 'Vireo');
check('name-arg', throwsTypeError(() => app.setName(5)));
check('not-ready', isReady() === false);

// The runtime set it to the application's folder.
check('path-app', app.getAppPath() === __dirname);
app.setAppPath('/apps/surface');
const setPath = app.getAppPath();
// Null converts as the empty path.
app.setAppPath(null);
check('path', setPath === '/apps/surface' && app.getAppPath() === '');
check('path-arg', throwsTypeError(() => app.setAppPath()) &&
  throwsTypeError(() => app.setAppPath(1)));
check('path-receiver', throwsTypeError(() => app.getAppPath.call({})));

const defaultAgent = app.userAgentFallback;
app.userAgentFallback = 'Custom/1.0';
const custom = app.userAgentFallback;
app.userAgentFallback = '';
check('user-agent', defaultAgent.includes('Vireo') && custom === 'Custom/1.0' &&
  app.userAgentFallback === defaultAgent);

app.setAppUserModelId('vireo.surface.test');
check('app-id', controls.getExplicitAppUserModelId() === 'vireo.surface.test');
check('app-id-arg', throwsTypeError(() => app.setAppUserModelId(null)));

const gone = [];
app.on('child-process-gone', (event, details) => gone.push(details));
let gpuUpdates = 0;
app.on('gpu-info-update', () => { gpuUpdates += 1; });

// Child processes are watched once the main loop runs, after ready.
app.whenReady().then(() => setTimeout(afterReady, 0));

function afterReady() {
  check('ready', app.isReady());
  check('browser-listed', controls.trackedProcessIds().join() === '-1');
  controls.notifyChildProcess('launched', 6, 7, process.pid, 'network', '', 0, 0);
  controls.notifyChildProcess('launched', 9, 3, 0, 'gpu', 'GPU Process', 0, 0);
  controls.notifyChildProcess('launched', 6, 7, 0, 'storage', 'Storage', 0, 0);
  check('tracked', controls.trackedProcessIds().join() === '-1,3,7');
  // A child whose process is not known is measured as nothing, never as
  // the browser itself.
  const storage = app.getAppMetrics().find((m) => m.serviceName === 'storage');
  const browser = app.getAppMetrics().find((m) => m.type === 'Browser');
  check('unknown-pid', storage && storage.pid === 0 &&
    browser && browser.pid === process.pid);
  controls.notifyChildProcess('crashed', 6, 7, 0, 'network', '', 3, 139);
  controls.notifyChildProcess('killed', 9, 3, 0, 'gpu', 'GPU Process', 2, 9);
  controls.notifyChildProcess('disconnected', 6, 42, 0, 'none', '', 0, 0);
  check('untracked', controls.trackedProcessIds().join() === '-1');
  check('gone-count', gone.length === 2);
  check('gone-crashed', JSON.stringify(gone[0]) === JSON.stringify({
    type: 'Utility', reason: 'crashed', exitCode: 139, serviceName: 'network',
  }));
  check('gone-killed', gone[1].type === 'GPU' && gone[1].reason === 'killed' &&
    gone[1].exitCode === 9 && gone[1].name === 'GPU Process');
  controls.notifyGpuInfoUpdate();
  // The update arrives in a later task.
  check('gpu-later', gpuUpdates === 0);
  setTimeout(() => {
    check('gpu', gpuUpdates === 1);
    console.log(lines.join('\n'));
    app.quit();
  }, 0);
}
