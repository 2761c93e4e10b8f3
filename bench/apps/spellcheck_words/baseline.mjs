// The baseline: nspell with the dictionary-en dictionary, checking every
// word of the same text. Arguments: the packages' node_modules folder.
// Prints "<name> <milliseconds>" and the misspelled count.
import { createRequire } from 'node:module';
import path from 'node:path';
import url from 'node:url';

const modules = process.argv[2];
const require = createRequire(import.meta.url);
const nspell = require(path.join(modules, 'nspell'));
const dictionary = (await import(
  url.pathToFileURL(path.join(modules, 'dictionary-en', 'index.js')))).default;
const { text } = require('./text.js');

const spell = nspell(dictionary);
const words = text().split(/\s+/);
const t0 = performance.now();
let misspelled = 0;
for (const word of words) {
  if (!spell.correct(word)) misspelled++;
}
const ms = performance.now() - t0;
process.stdout.write(`nspell-words ${ms.toFixed(3)}\nnspell-misspelled ${misspelled}\n`);
