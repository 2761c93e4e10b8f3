// The utility child of the checks: does what its first argument asks.
const { mainPort } = require('vireo');

// Without arguments the child reports.
const what = process.argv[1] ?? 'report';
const actions = {
  hello() {
    console.log('hi');
    console.error('oops');
    process.exit(3);
  },
  report() {
    mainPort.postMessage({ argv: process.argv, env: { ...process.env },
      cwd: process.cwd(), execArgv: process.execArgv,
      maxHeaderSize: require('http').maxHeaderSize });
    mainPort.on('message', () => process.exit(0));
    mainPort.start();
  },
  echo() {
    const got = [];
    const same = require('vireo').mainPort === mainPort &&
      process._linkedBinding('main_process_port').getPortToBrowser() ===
        mainPort;
    let threw = 'none';
    try { mainPort.postMessage(() => {}); } catch (e) { threw = e.name; }
    mainPort.on('message', ({ data }) => {
      got.push(data);
      if (got.length === 2) {
        mainPort.postMessage({ got, same, threw });
      }
    });
    // Delivery starts late: what the browser posted waits in the port.
    setTimeout(() => mainPort.start(), 200);
  },
  stay() {
    mainPort.postMessage('up');
    setInterval(() => {}, 1000);
  },
  abort() {
    // Ends without closing the service channel.
    process.reallyExit(5);
  },
  fatal() {
    process._linkedBinding('utility_test').hitFatalError();
  },
  ports() {
    // A port from the browser answers through itself, and sends back a
    // port of a channel made here.
    mainPort.on('message', ({ data, ports }) => {
      if (data === 'done') process.exit(0);
      const [port] = ports;
      const own = require('vireo').createMessageChannel();
      own.port1.start();
      port.on('message', ({ data: text }) => {
        port.postMessage(`pong:${text}`, [own.port2]);
        own.port1.postMessage('from the child channel');
      });
      port.start();
    });
    mainPort.start();
  },
  throws() {
    throw new Error('not caught');
  },
  minusOne() {
    process.exit(-1);
  },
  rejection() {
    // The browser's mode: a warning, exit code 1, and the script goes on.
    Promise.reject(new Error('not handled'));
    setTimeout(() => {
      mainPort.postMessage(process.exitCode);
      mainPort.on('message', () => process.exit(0));
      mainPort.start();
    }, 100);
  },
  network() {
    const controls = process._linkedBinding('utility_test');
    mainPort.postMessage({
      factory: controls.hasUrlLoaderFactory(),
      answers: controls.answersAuthenticationInMain(),
    });
    mainPort.on('message', () => process.exit(0));
    mainPort.start();
  },
  preferences() {
    const { systemPreferences } = require('vireo');
    mainPort.postMessage({
      type: typeof systemPreferences,
      accent: typeof systemPreferences.getAccentColor(),
    });
    mainPort.on('message', () => process.exit(0));
    mainPort.start();
  },
};
actions[what]();
