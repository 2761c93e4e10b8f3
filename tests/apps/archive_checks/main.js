// Runs packed: the archive binding's surface, writes refused as on a
// read-only file system, and files beside the archive. Prints one line per
// check, then quits.
const { app } = require('vireo');
const fs = require('fs');
const path = require('path');

const { Archive, splitPath } = process._linkedBinding('archive');
const archivePath = path.dirname(__filename);
const lines = [];
const check = (name, ok) => lines.push(`${name} ${ok ? 'ok' : 'FAILED'}`);
const throws = (f, type, message) => {
  try {
    f();
  } catch (error) {
    return error instanceof type &&
      (message === undefined || error.message === message);
  }
  return false;
};

check('construct-bad-path',
      throws(() => new Archive(), Error, 'Archive path is not a string') &&
      throws(() => new Archive(5), Error, 'Archive path is not a string'));
check('construct-missing',
      throws(() => new Archive(null), Error, 'Archive could not be opened.'));
check('call-without-new', throws(() => Archive(archivePath), TypeError));

const archive = new Archive(archivePath);
const other = new Archive(archivePath);
check('one-descriptor', archive.getDescriptor() === other.getDescriptor() &&
      archive.getDescriptor() >= 0);
const info = archive.getFileInfo('data.txt');
check('file-info', Object.keys(info).join() === 'size,unpacked,offset' &&
      info.size === 11 && info.unpacked === false);
const bytes = Buffer.alloc(info.size);
fs.readSync(archive.getDescriptor(), bytes, 0, info.size, info.offset);
check('descriptor-read', bytes.toString() === 'packed data');
check('file-info-dir', archive.getFileInfo('lib') === false);
check('stat-dir', JSON.stringify(archive.stat('lib')) ===
      '{"size":0,"offset":0,"type":2}');
check('stat-link', archive.stat('alias').type === 3 &&
      archive.realpath('alias') === 'data.txt');
check('readdir', archive.readdir('lib').join() === 'a.js,b.js' &&
      archive.readdir('none') === false);
const copy = archive.copyFileOut('data.txt');
check('copy-out', typeof copy === 'string' &&
      fs.readFileSync(copy, 'utf8') === 'packed data');
check('wrong-receiver',
      throws(() => Archive.prototype.stat.call({}, 'lib'), TypeError));
check('split-whole', JSON.stringify(splitPath(archivePath)) === JSON.stringify(
  { isTova: true, tovaPath: archivePath, filePath: '' }));
check('split-outside',
      JSON.stringify(splitPath('/plain/dir')) === '{"isTova":false}');

const inside = path.join(archivePath, 'new.txt');
const refused = (f) => {
  try {
    f();
  } catch (error) {
    return error.code === 'EROFS';
  }
  return false;
};
check('write-refused', refused(() => fs.writeFileSync(inside, 'x')) &&
      refused(() => fs.mkdirSync(path.join(archivePath, 'dir'))) &&
      refused(() => fs.unlinkSync(path.join(archivePath, 'data.txt'))) &&
      refused(() => fs.openSync(inside, 'w')));
// Where no archive is, a name ending ".tova" is made and used as any other.
const made = fs.mkdtempSync(path.join(path.dirname(archivePath), 'made-'));
const madeIn = (name) => path.join(made, name);
const written = (() => {
  try {
    fs.writeFileSync(madeIn('a.tova'), 'a');
    fs.appendFileSync(madeIn('a.tova'), 'b');
    fs.copyFileSync(madeIn('a.tova'), madeIn('b.tova'));
    fs.renameSync(madeIn('b.tova'), madeIn('c.tova'));
    fs.closeSync(fs.openSync(madeIn('d.tova'), 'w'));
    fs.mkdirSync(madeIn('e.tova'));
    fs.writeFileSync(madeIn('e.tova/inside.txt'), 'e');
    return fs.readFileSync(madeIn('c.tova'), 'utf8') === 'ab' &&
      fs.readFileSync(madeIn('e.tova/inside.txt'), 'utf8') === 'e' &&
      fs.readdirSync(made).join() === 'a.tova,c.tova,d.tova,e.tova';
  } catch (error) {
    return error.message;
  }
})();
check('new-archive-names-writable', written === true);
if (written !== true) {
  console.log(written);
}
fs.rmSync(made, { recursive: true });
check('unpacked', fs.readFileSync(path.join(archivePath, 'side.txt'), 'utf8') ===
      'beside the archive');
check('link-read', fs.readFileSync(path.join(archivePath, 'alias'), 'utf8') ===
      'packed data');
check('nested-require', require('./lib/a') === 'a+b');
// Links whose text climbs out with `..` (to entries named so) answer no
// path beside the archive, and require loads nothing from there.
const leaving = path.join(archivePath, 'leave');
let required;
try {
  required = require('./leave.js');
} catch {
  // Refused.
}
check('link-leaving-refused',
      throws(() => fs.realpathSync(leaving), Error) &&
      throws(() => fs.realpathSync.native(leaving), Error) &&
      required === undefined);

fs.promises.writeFile(inside, 'x').catch((error) => {
  check('promise-write-refused', error.code === 'EROFS');
  console.log(lines.join('\n'));
  app.quit();
});
