// A context-isolated preload asking for permissions from its own world and
// from a world that claims another origin; what each call gave goes to the
// main script.
const { ipc, pageFrame } = require('vireo');

const settle = (promise) => promise.then((value) => value,
  (error) => error.name);
(async () => {
  const report = {};
  report.members = ['permissions', 'clipboard', 'keyboard', 'mediaDevices',
    'requestMIDIAccess'].map((name) => typeof navigator[name]);
  report.query = await settle(navigator.permissions.query({ name: 'camera' })
    .then((status) => status.state));
  report.midi = await settle(navigator.requestMIDIAccess({ sysex: true })
    .then((access) => access.sysexEnabled));
  report.keyboard = await settle(navigator.keyboard.lock().then(() => true));
  await new Promise((resolve) => (document.body ? resolve()
    : document.addEventListener('DOMContentLoaded', resolve)));
  report.fullscreen = await settle(document.body.requestFullscreen()
    .then(() => document.fullscreenElement === document.body));
  pageFrame.setIsolatedWorldInfo(1201, { securityOrigin: 'https://other.test' });
  report.otherWorld = await pageFrame.executeJavaScriptInIsolatedWorld(1201,
    [{ code: `navigator.permissions.query({name: 'geolocation'})
        .then((status) => status.state)` }]);
  ipc.send('isolated-report', report);
})().catch((error) => ipc.send('isolated-report', { error: String(error) }));
