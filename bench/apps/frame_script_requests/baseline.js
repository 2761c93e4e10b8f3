// The baseline: Node's vm.runInContext running the same 10,000 scripts in
// a context of their own. Prints "<name> <milliseconds>" and the sum.
const vm = require('vm');

const context = vm.createContext({});
const t0 = performance.now();
let sum = 0;
for (let i = 0; i < 10000; i++) sum += vm.runInContext(`${i} + 1`, context);
const ms = performance.now() - t0;
process.stdout.write(`vm-scripts ${ms.toFixed(3)}\nvm-sum ${sum}\n`);
