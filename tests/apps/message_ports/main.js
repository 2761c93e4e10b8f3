// Main-process message ports from a main script: start, close, transfer
// lists and ports carried with messages. Prints each failed check and
// exits 1 when any failed.
const v8 = require('v8');
const vm = require('vm');
v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const { app, createMessageChannel } = require('vireo');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const settle = () => new Promise((resolve) => setTimeout(resolve, 50));
const thrown = (fn) => {
  try { fn(); } catch (e) { return `${e.constructor.name}: ${e.message}`; }
  return 'sent';
};

async function postedBeforeStart() {
  const { port1, port2 } = createMessageChannel();
  const got = [];
  port2.on('message', (e) => got.push(e.data));
  port1.postMessage(1);
  port1.postMessage({ two: 2 });
  await settle();
  check('nothing before start', got.length === 0);
  port2.start();
  await settle();
  check('after start, in order', JSON.stringify(got) === '[1,{"two":2}]');
}

function transferErrors() {
  const { port1 } = createMessageChannel();
  const other = createMessageChannel();
  other.port1.close();
  const cases = [
    ['x', 'TypeError: The transfer list must be an array of objects.'],
    [[1], 'TypeError: The transfer list must be an array of objects.'],
    [[other.port2, {}], 'TypeError: Transfer item 1 is not a known port'],
    [[other.port2, port1], 'Error: Transfer item 1 is the port being posted.'],
    [[other.port2, other.port2], 'Error: Transfer item 1 is a duplicate.'],
    // A closed port is refused, not sent on as a dead channel.
    [[other.port1], 'Error: Transfer item 0 is already detached.'],
    [[], 'sent'],
  ];
  for (const [transfer, expected] of cases) {
    const result = thrown(() => port1.postMessage(1, transfer));
    check(`transfer ${JSON.stringify(String(transfer))}: ${result}`,
        result === expected);
  }
}

async function closeOnceAndAtThePeer() {
  const { port1, port2 } = createMessageChannel();
  const closes = [];
  port1.on('close', () => closes.push(1));
  port2.on('close', () => closes.push(2));
  port2.start();
  port1.close();
  port1.close();
  await settle();
  check(`one close each: ${closes}`, JSON.stringify(closes) === '[1,2]');
}

async function startedPortSurvivesCollection() {
  const got = [];
  const port1 = (() => {
    const channel = createMessageChannel();
    channel.port2.on('message', (e) => got.push(e.data));
    channel.port2.start();
    return channel.port1;
  })();
  gc();
  gc();
  await settle();
  port1.postMessage('still here');
  await settle();
  check('started port survives', got[0] === 'still here');
}

async function portsTalkToTheirPeers() {
  const outer = createMessageChannel();
  const inner = createMessageChannel();
  const got = [];
  outer.port2.on('message', (e) => {
    const [port] = e.ports;
    port.on('message', (m) => got.push(m.data));
    port.start();
    got.push(e.data, e.ports.length);
  });
  outer.port2.start();
  outer.port1.postMessage('here', [inner.port1]);
  await settle();
  inner.port2.postMessage('through');
  await settle();
  check(`carried port: ${JSON.stringify(got)}`,
      JSON.stringify(got) === '["here",1,"through"]');
}

app.whenReady().then(async () => {
  await postedBeforeStart();
  transferErrors();
  await closeOnceAndAtThePeer();
  await startedPortSurvivesCollection();
  await portsTalkToTheirPeers();
  for (const failure of failures) {
    console.error(`failed: ${failure}`);
  }
  process.exit(failures.length ? 1 : 0);
});
