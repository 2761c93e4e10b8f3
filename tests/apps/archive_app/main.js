// Runs the same from its folder and packed into an archive: requires its own
// modules, reads its files through every form of fs and runs a program of
// its own; prints what it found, then quits.
const { app } = require('vireo');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const data = path.join(__dirname, 'data');
const text = path.join(data, 'text.txt');
const lines = [];
const print = (...items) => lines.push(items.join(' '));

print(require('./lib/greet').greet('the application'));
print('config', require('./data/config.json').name);
print('sync', fs.readFileSync(text, 'utf8').trim());
print('listing', fs.readdirSync(data).sort().join());
print('types', fs.readdirSync(data, { withFileTypes: true })
  .map((entry) => `${entry.name}:${entry.isFile()}`).sort().join());
print('stat', fs.statSync(data).isDirectory(), fs.statSync(text).isFile(),
      fs.statSync(text).size);
print('exists', fs.existsSync(text), fs.existsSync(path.join(data, 'none')),
      fs.statSync(path.join(data, 'none'), { throwIfNoEntry: false }));
print('realpath', path.relative(fs.realpathSync(__dirname),
                                fs.realpathSync(text)));
let missing = null;
try {
  fs.readFileSync(path.join(data, 'none'));
} catch (error) {
  missing = error.code;
}
print('missing', missing);

const fd = fs.openSync(text, 'r');
const bytes = Buffer.alloc(4);
print('descriptor', fs.readSync(fd, bytes, 0, 4, 7), bytes.toString(),
      fs.fstatSync(fd).size);
fs.closeSync(fd);

const tool = path.join(__dirname, 'tool.sh');
print('program', childProcess.execFileSync(tool, { encoding: 'utf8' }).trim());

fs.readFile(text, 'utf8', (error, contents) => {
  print('callback', error === null, contents.trim());
  fs.stat(path.join(data, 'none'), (statError) => {
    print('callback-missing', statError.code);
    fs.promises.readdir(data).then(async (names) => {
      print('promise', names.sort().join(),
            (await fs.promises.readFile(text, 'utf8')).trim(),
            (await fs.promises.stat(data)).isDirectory());
      console.log(lines.join('\n'));
      app.quit();
    });
  });
});
