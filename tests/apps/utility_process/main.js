// Utility children from a main script: launch events, standard streams,
// exit codes, kill, environment, option errors, the port, fatal errors and
// quitting with a live child. Prints each failed check and exits 1 when
// any failed. With the argument "quit", quits with a live child instead.
const fs = require('fs');
const path = require('path');
const { app, utilityProcess } = require('vireo');
const binding = process._linkedBinding('utility_process');

const childScript = path.join(__dirname, 'child.js');
const failures = [];
const check = (name, ok, detail) => {
  if (!ok) failures.push(detail === undefined ? name : `${name}: ${detail}`);
};
const errorOf = (fn) => {
  try { fn(); } catch (e) { return `${e.name}:${e.message.length}:${e.message}`; }
  return 'none';
};

function readAll(fd) {
  const chunks = [];
  const buffer = Buffer.alloc(4096);
  for (;;) {
    const n = fs.readSync(fd, buffer);
    if (n === 0) break;
    chunks.push(Buffer.from(buffer.subarray(0, n)));
  }
  fs.closeSync(fd);
  return Buffer.concat(chunks).toString();
}

// Starts a child and collects its events until it exits.
function run(args, options, onEvent) {
  return new Promise((resolve) => {
    const child = utilityProcess.fork(childScript, args, options);
    const events = [];
    const fds = {};
    child.on('stdout', (fd) => { events.push('stdout'); fds.out = fd; });
    child.on('stderr', (fd) => { events.push('stderr'); fds.err = fd; });
    child.on('spawn', () => {
      events.push('spawn');
      onEvent?.('spawn', child);
    });
    child.on('message', ({ data }) => {
      events.push('message');
      onEvent?.('message', child, data);
    });
    child.on('error', (...args) => {
      events.push('error');
      onEvent?.('error', child, args);
    });
    child.on('exit', (code) => {
      events.push(`exit:${code}`);
      setTimeout(() => resolve({ child, events, fds }), 300);
    });
  });
}

async function checkStreamsAndExit() {
  const { child, events, fds } =
    await run(['hello'], { stdio: ['ignore', 'pipe', 'pipe'] });
  check('stream-events', events.join() === 'stdout,stderr,spawn,exit:3',
        events.join());
  check('stdout-text', readAll(fds.out) === 'hi\n');
  check('stderr-text', readAll(fds.err) === 'oops\n');
  check('pid-after-exit', child.pid === undefined);

  const plain = await run(['hello'], {});
  check('default-streams', plain.events.join() === 'spawn,exit:3',
        plain.events.join());

  // Standard input is never touched; an unknown text inherits; a short
  // list keeps the defaults of the missing entries.
  const cases = [
    [['ignore', 'nonsense', 'pipe'], 'stderr,spawn,exit:3'],
    [['pipe', 'inherit', 'inherit'], 'spawn,exit:3'],
    [['ignore', 'pipe'], 'stdout,spawn,exit:3'],
    [['ignore', 'ignore', 'ignore'], 'spawn,exit:3'],
  ];
  for (const [stdio, expected] of cases) {
    const { events: got, fds: ends } = await run(['hello'], { stdio });
    check(`stdio ${stdio}`, got.join() === expected, got.join());
    if (ends.out !== undefined) fs.closeSync(ends.out);
    if (ends.err !== undefined) fs.closeSync(ends.err);
  }
}

async function checkEngineNotice() {
  const { events } = await run(['abort'], {});
  check('exit-from-engine', events.join() === 'spawn,exit:5', events.join());
  const negative = await run(['minusOne'], {});
  check('exit-minus-one', negative.events.join() === 'spawn,exit:-1',
        negative.events.join());
  // An uncaught exception, and a script that is not there, end with 1.
  const quiet = { stdio: ['ignore', 'ignore', 'ignore'] };
  const thrown = await run(['throws'], quiet);
  check('exit-uncaught', thrown.events.join() === 'spawn,exit:1',
        thrown.events.join());
  const missing = await new Promise((resolve) => {
    const child = utilityProcess.fork(
      path.join(__dirname, 'missing.js'), [], quiet);
    child.on('exit', resolve);
  });
  check('exit-missing-script', missing === 1, missing);
}

async function checkKill() {
  let before;
  let after;
  let pid;
  const gone = [];
  const onGone = (event, details) => gone.push(details);
  app.on('child-process-gone', onGone);
  const { events } = await run(['stay'], { serviceName: '' }, (kind, child) => {
    if (kind === 'spawn') {
      pid = child.pid;
    } else if (kind === 'message') {
      after = child.kill();
    }
  });
  check('kill-after-spawn', after === true && Number.isInteger(pid) &&
        pid > 0);
  check('one-exit-after-kill',
        events.filter((e) => e.startsWith('exit')).length === 1,
        events.join());
  await run(['stay'], { serviceName: 'Named child' }, (kind, child) => {
    if (kind === 'message') child.kill();
  });
  app.off('child-process-gone', onGone);
  const names = gone.map((details) => `${details.type}:${details.name}`);
  check('display-names', names.join() ===
        'Utility:Node Utility Process,Utility:Named child', names.join());
  const early = utilityProcess.fork(childScript, ['hello']);
  before = early.kill();
  check('kill-before-launch', before === false && early.pid === undefined);
  await new Promise((resolve) => early.on('exit', resolve));
}

async function checkReport(options, expect, args = ['report']) {
  let report;
  await run(args, options, (kind, child, data) => {
    if (kind === 'message') {
      report = data;
      child.postMessage('done');
    }
  });
  expect(report);
}

async function checkEnvironment() {
  process.env.VIREO_UTILITY_CHECK = 'browser';
  await checkReport({ env: {} }, (report) => {
    check('empty-env-inherits',
          report?.env.VIREO_UTILITY_CHECK === 'browser');
    check('argv-is-executable-and-args',
          report?.argv.length === 2 && report.argv[0] === process.execPath &&
          report.argv[1] === 'report', JSON.stringify(report?.argv));
  });
  await checkReport({ env: { A: '1' } }, (report) => {
    check('given-env-only', JSON.stringify(report?.env) === '{"A":"1"}',
          JSON.stringify(report?.env));
  });
  await checkReport({}, (report) => {
    check('no-args-gives-executable-only',
          JSON.stringify(report?.argv) === JSON.stringify([process.execPath]),
          JSON.stringify(report?.argv));
  }, []);
  // Node options reach the child's Node.js and its command line.
  await checkReport({ execArgv: ['--max-http-header-size=9000'] }, (report) => {
    check('exec-argv', JSON.stringify(report?.execArgv) ===
          '["--max-http-header-size=9000"]' && report.maxHeaderSize === 9000,
          JSON.stringify(report?.execArgv));
  });
  const cwd = fs.realpathSync(require('os').tmpdir());
  await checkReport({ cwd }, (report) => {
    check('cwd', report?.cwd === cwd, report?.cwd);
  });
}

function checkOptionErrors() {
  const cases = [
    [() => binding.start(), 'TypeError:26:Options must be an object.'],
    [() => binding.start(5), 'TypeError:26:Options must be an object.'],
    [() => utilityProcess.fork(childScript, 5),
      'TypeError:22:Invalid value for args'],
    [() => utilityProcess.fork(childScript, [], { env: { A: 1 } }),
      'TypeError:21:Invalid value for env'],
    [() => utilityProcess.fork(childScript, [], { env: 'A=1' }),
      'TypeError:21:Invalid value for env'],
    [() => utilityProcess.fork(childScript, [], { execArgv: 'x' }),
      'TypeError:26:Invalid value for execArgv'],
  ];
  for (const [fn, expected] of cases) {
    const got = errorOf(fn);
    check(`option-error ${expected}`, got === expected, got);
  }
}

async function checkPort() {
  let reply;
  const { events } = await run(['echo'], {}, (kind, child, data) => {
    if (kind === 'spawn') {
      child.postMessage({ n: 1 });
      child.postMessage('second');
      const notArray = errorOf(() => child.postMessage(1, 5));
      check('transfer-not-array', notArray ===
            'TypeError:46:The transfer list must be an array of objects.',
            notArray);
    } else if (kind === 'message') {
      reply = data;
      child.kill();
    }
  });
  check('port-order', JSON.stringify(reply?.got) === '[{"n":1},"second"]',
        JSON.stringify(reply));
  check('port-one-object', reply?.same === true);
  check('port-unserialisable', reply?.threw === 'Error', reply?.threw);
  check('port-events', events[0] === 'spawn', events.join());
}

async function checkTransferredPorts() {
  const { createMessageChannel } = require('vireo');
  const heard = [];
  const closes = [];
  await run(['ports'], {}, (kind, child) => {
    if (kind !== 'spawn') return;
    const { port1, port2 } = createMessageChannel();
    const cases = [
      [() => child.postMessage(1, [{}]),
        'TypeError:35:Transfer item 0 is not a known port'],
      [() => child.postMessage(1, [port2, port2]),
        'Error:31:Transfer item 1 is a duplicate.'],
      [() => port1.postMessage(1, [port1]),
        'Error:41:Transfer item 0 is the port being posted.'],
    ];
    for (const [fn, expected] of cases) {
      const got = errorOf(fn);
      check(`transfer-error ${expected}`, got === expected, got);
    }
    child.postMessage('port', [port2]);
    const again = errorOf(() => child.postMessage(1, [port2]));
    check('transfer-detached',
          again === 'Error:36:Transfer item 0 is already detached.', again);
    port1.on('message', ({ data, ports }) => {
      heard.push(data);
      const [back] = ports;
      back.on('message', ({ data: text }) => {
        heard.push(text);
        back.on('close', () => closes.push('close'));
        back.close();
        back.close();
        child.postMessage('done');
      });
      back.start();
    });
    port1.start();
    port1.postMessage('ping');
  });
  check('transferred-ports', heard.join() ===
        'pong:ping,from the child channel', heard.join());
  check('one-close-event', closes.length === 1, closes.join());
}

async function checkFatalError() {
  let error;
  const { events, fds } = await run(
    ['fatal'], { stdio: ['ignore', 'inherit', 'pipe'] },
    (kind, child, args) => { if (kind === 'error') error = args; });
  check('fatal-error-event', error?.length === 3 &&
        error[0] === 'FatalError' && error[1].length > 0 &&
        error[2].includes('Empty MaybeLocal'), JSON.stringify(error?.[1]));
  const record = readAll(fds.err);
  check('crash-keys', record.includes('utility-fatal-error-cause=') &&
        record.includes('utility-fatal-error-source='), record);
  check('fatal-exit-once',
        events.filter((e) => e.startsWith('exit')).length === 1,
        events.join());
}

async function checkRejectionMode() {
  let code;
  await run(['rejection'], { stdio: ['ignore', 'inherit', 'ignore'] },
            (kind, child, data) => {
              if (kind === 'message') {
                code = data;
                child.postMessage('done');
              }
            });
  check('rejection-mode', code === 1, code);
}

async function checkNetwork() {
  const controls = process._linkedBinding('utility_process_test');
  const before = controls.getSystemLoaderFactories().length;
  const resolvers = controls.getSystemHostResolverCount();
  const reports = [];
  for (const answer of [false, true]) {
    await run(['network'], {
      answerAuthenticationChallengesInMain: answer,
    }, (kind, child, data) => {
      if (kind === 'message') {
        reports.push(data);
        child.postMessage('done');
      }
    });
  }
  const made = controls.getSystemLoaderFactories().slice(before);
  check('loader-factories', JSON.stringify(made) === JSON.stringify([
    { processId: 0, blocking: false, trusted: true, observer: false },
    { processId: 0, blocking: false, trusted: true, observer: true },
  ]), JSON.stringify(made));
  check('host-resolvers', controls.getSystemHostResolverCount() ===
        resolvers + 2);
  check('child-network', JSON.stringify(reports) === JSON.stringify([
    { factory: true, answers: false }, { factory: true, answers: true },
  ]), JSON.stringify(reports));
}

async function checkPreferences() {
  let report;
  await run(['preferences'], {}, (kind, child, data) => {
    if (kind === 'message') {
      report = data;
      child.postMessage('done');
    }
  });
  check('preferences-in-child', report?.type === 'object' &&
        report.accent === 'string', JSON.stringify(report));
}

function quitWithLiveChild() {
  const child = utilityProcess.fork(childScript, ['stay']);
  child.on('message', () => app.quit());
  child.on('exit', (code) => {
    console.log(`exit ${code}`);
  });
}

const notReady = errorOf(() => utilityProcess.fork(childScript));
check('not-ready', notReady ===
      'TypeError:53:utilityProcess cannot be used before the app is ready',
      notReady);

app.whenReady().then(async () => {
  if (process.argv.includes('quit')) {
    quitWithLiveChild();
    return;
  }
  checkOptionErrors();
  await checkStreamsAndExit();
  await checkEngineNotice();
  await checkKill();
  await checkEnvironment();
  await checkPort();
  await checkTransferredPorts();
  await checkFatalError();
  await checkPreferences();
  await checkRejectionMode();
  await checkNetwork();
  for (const failure of failures) console.error(`failed: ${failure}`);
  if (failures.length) process.exit(1);
  app.quit();
});
