// An ES-module main: 'vireo' gives named exports and a default export, to
// static and dynamic imports alike, and a top-level await of readiness
// does not hold readiness up.
import { app, shell } from 'vireo';
import vireo from 'vireo';

const dynamic = await import('vireo');
const checks = [
  app === vireo.app, shell === vireo.shell, dynamic.default === vireo,
  dynamic.app === app, app.getName() === 'esm-app',
];
await app.whenReady();
console.log(`ready ${checks.join(' ')}`);
app.quit();
