// Times, in one run: from the create call to the child's first message for
// a utility child and for child_process.fork of the same script, and a
// message round trip over the utility child's port. Prints one line
// "<name> <milliseconds>" for each.
const path = require('path');
const childProcess = require('child_process');
const { app, utilityProcess } = require('vireo');

const script = path.join(__dirname, 'child.js');
const kLaunches = 10;
const kRoundTrips = 2000;
const now = () => Number(process.hrtime.bigint()) / 1e6;

function firstMessage(start, onMessage) {
  return new Promise((resolve) => {
    const t0 = now();
    const child = start();
    onMessage(child, () => resolve({ child, ms: now() - t0 }));
  });
}

const utilityStart = () => firstMessage(
  () => utilityProcess.fork(script),
  (child, done) => child.once('message', done));
const forkStart = () => firstMessage(
  () => childProcess.fork(script),
  (child, done) => child.once('message', done));

async function mean(times, fn) {
  let total = 0;
  for (let i = 0; i < times; ++i) total += await fn();
  return total / times;
}

app.whenReady().then(async () => {
  const utility = await mean(kLaunches, async () => {
    const { child, ms } = await utilityStart();
    child.kill();
    await new Promise((resolve) => child.once('exit', resolve));
    return ms;
  });
  const forked = await mean(kLaunches, async () => {
    const { child, ms } = await forkStart();
    child.kill();
    await new Promise((resolve) => child.once('exit', resolve));
    return ms;
  });
  const { child } = await utilityStart();
  const roundTrip = await new Promise((resolve) => {
    let left = kRoundTrips;
    const t0 = now();
    child.on('message', () => {
      if (--left === 0) {
        resolve((now() - t0) / kRoundTrips);
        return;
      }
      child.postMessage(left);
    });
    child.postMessage(left);
  });
  child.kill();
  console.log(`utility-first-message ${utility}`);
  console.log(`fork-first-message ${forked}`);
  console.log(`port-round-trip ${roundTrip}`);
  app.quit();
});
