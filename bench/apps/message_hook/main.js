// WM_MOUSEMOVE from the window system to a script hook (one run of messages
// per call of injectMessages, as a loop turn delivers them), against Node
// calling the same function with two fresh 8-byte buffers, in one run. Prints
// "<name> <nanoseconds per message>" for each.
const { app, BaseWindow } = require('vireo');
const testing = process._linkedBinding('window_test');

const WM_MOUSEMOVE = 0x0200;
const count = Number(process.argv[process.argv.length - 1]) || 1000000;
let sum = 0;
function hook(wparam, lparam) {
  sum += lparam[0] + wparam[0];
}

function timed(fn) {
  const start = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - start) / count;
}

app.whenReady().then(() => {
  const window = new BaseWindow({ show: false });
  window.hookWindowMessage(WM_MOUSEMOVE, hook);
  const viaWindow = () => {
    testing.injectMessages(window, WM_MOUSEMOVE, (20 << 16) | 10, count);
  };
  const viaNode = () => {
    for (let i = 0; i < count; ++i) {
      hook(Buffer.alloc(8), Buffer.alloc(8));
    }
  };
  viaWindow();
  viaNode();
  console.log(`messageHook ${timed(viaWindow)}`);
  console.log(`plainNode ${timed(viaNode)}`);
  window.close();
  process.exit(sum > 0 ? 0 : 1);
});
