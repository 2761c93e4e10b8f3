// Prints what the runtime added to the process object, then quits.
const { app } = require('vireo');
const fs = require('fs');
const os = require('os');
const path = require('path');

const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const isWholeNumber = (v) => typeof v === 'number' && Number.isInteger(v);

const heap = process.getHeapStatistics();
check('heap', Object.keys(heap).join() ===
  'totalHeapSize,totalHeapSizeExecutable,totalPhysicalSize,' +
  'totalAvailableSize,usedHeapSize,heapSizeLimit,mallocedMemory,' +
  'peakMallocedMemory,doesZapGarbage' &&
  Object.values(heap).slice(0, 8).every(isWholeNumber) &&
  typeof heap.doesZapGarbage === 'boolean');
check('native', Object.keys(process.getNativeHeapStats()).join() ===
  'allocated,total');
const system = process.getSystemMemoryInfo();
check('system', Object.keys(system).join() === 'total,free,swapTotal,swapFree' &&
  system.total > 0 && Object.values(system).every(isWholeNumber));
check('version', process.getSystemVersion() === os.release());
const created = process.getCreationTime();
check('created', created > Date.now() - 600000 && created <= Date.now() + 1000);
const first = process.getCPUUsage();
check('cpu', first.percentCPUUsage === 0 && first.idleWakeupsPerSecond === 0 &&
  first.cumulativeCPUUsage > 0);
check('package', !('hasPackageId' in process));
check('functions', typeof process.crash === 'function' &&
  typeof process.hang === 'function');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'process-additions-'));
const file = path.join(dir, 'heap.heapsnapshot');
check('snapshot', process.takeHeapSnapshot(file) === true &&
  JSON.parse(fs.readFileSync(file, 'utf8')).snapshot !== undefined);
check('snapshot-bad-paths', process.takeHeapSnapshot('') === false &&
  process.takeHeapSnapshot(null) === false &&
  process.takeHeapSnapshot(path.join(dir, 'missing', 'x')) === false);
let typeError = null;
try { process.takeHeapSnapshot(); } catch (e) { typeError = e; }
check('snapshot-no-path', typeError instanceof TypeError);
fs.rmSync(dir, { recursive: true });

// Two requests before the loop turns drain once.
let ticks = 0;
process.nextTick(() => { ticks++; });
process.drainTickQueue();
process.drainTickQueue();

const early = process.getProcessMemoryInfo().then(
  () => 'resolved', (e) => e.message);

app.whenReady().then(async () => {
  check('ticks', ticks === 1);
  check('memory-early', (await early) ===
    'Memory info is available only after app ready');
  const memory = await process.getProcessMemoryInfo();
  check('memory', Object.keys(memory).join() === 'residentSet,private,shared' &&
    memory.residentSet > 0);
  const later = process.getCPUUsage();
  check('cpu-later', later.percentCPUUsage >= 0 &&
    later.cumulativeCPUUsage >= first.cumulativeCPUUsage);
  console.log(lines.join('\n'));
  app.quit();
});
