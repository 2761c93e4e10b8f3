// The preload of every probe page: hands the page a `report` function that
// forwards to the main script, and reports what the preload itself reaches.
const { ipc, bridge } = require('vireo');

const report = (value) => ipc.send('report', value);
if (process.isolatedContext) {
  bridge.publishToWorldId(0, 'report', report);
} else {
  globalThis.report = report;
}

// How a value that arrived from elsewhere looks here.
const describe = (value) => ({
  own: Object.prototype.hasOwnProperty.call(value, '__proto__'),
  admin: value.isAdmin === true,
  plain: Object.getPrototypeOf(value) === Object.prototype,
});
const hostile = () => JSON.parse('{"__proto__":{"isAdmin":true},"n":1}');

if (process.isolatedContext) {
  bridge.publishToWorldId(0, 'api', {
    take: (value) => describe(value instanceof Map ? value.get('k')
      : Array.isArray(value) ? value[0] : value),
    give: () => hostile(),
  });
}
ipc.on('clone', (event, value) => ipc.send('clone-seen', describe(value)));

// The modules a preload finds besides the runtime's own.
const kModules = ['clipboard', 'environment', 'shell', 'command_line',
  'native_image', 'archive', 'script_utilities', 'certificate_test',
  'shell_test'];
const refused = (load) => kModules.filter((name) => {
  try {
    load(name);
    return false;
  } catch (error) {
    return true;
  }
});
const reach = {
  kind: 'preload',
  sandboxed: process.sandboxed === true,
  vireo: Object.keys(require('vireo')).sort(),
  clone: null,
};
if (reach.sandboxed) {
  reach.byRequire = refused(require);
  reach.byBinding = refused((name) => binding.get(name));
  reach.features = typeof require('build_features').isTestApiEnabled;
} else {
  reach.byBinding = refused((name) => process._linkedBinding(name));
  reach.files = typeof require('fs').readFileSync;
}
report(reach);
ipc.send('clone', hostile());
// Node.js's globals stay the preload's own after the page's world lost
// them, and its process still hears the runtime's warnings.
process.once('document-ended', () => {
  const later = { kind: 'later', process: typeof process.pid };
  if (reach.sandboxed) {
    report(later);
    return;
  }
  process.once('warning', (warning) => report({ ...later, warning: warning.name }));
  require('vireo').crashReporter.addExtraParameter('k'.repeat(40), 'v');
});
