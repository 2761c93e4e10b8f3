// Reports the process's thread names during the main script's first turn:
// the engine's IO thread must not exist yet.
const fs = require('fs');
const { app } = require('vireo');

const names = fs.readdirSync('/proc/self/task').map(
    (task) => fs.readFileSync(`/proc/self/task/${task}/comm`, 'utf8').trim());
console.log(names.includes('IO') ? 'io thread running' : 'no io thread');
app.whenReady().then(() => app.quit());
