// Bundles the page's IndexedDB (indexed-db.js and the library) into one
// ASCII script whose value is a function: given the host's natives, it
// returns the interfaces. The page's world runs it on its first use of
// IndexedDB. Usage: node build-indexed-db.mjs OUTPUT.js
import { build } from 'esbuild';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error('usage: node build-indexed-db.mjs OUTPUT.js');
  process.exit(2);
}

// The library picks its task queue from the globals a page can change; it
// takes the world's own timer, which the host hands over.
const scheduling = /fake-indexeddb[\\/]build[\\/]esm[\\/]lib[\\/]scheduling\.js$/;
const schedulingFrom = 'const setImmediate = globalThis.setImmediate || ' +
  'getSetImmediateFromJsdom() || schedulerPostTask || doSetTimeout;';
let rewritten = false;
const hostScheduling = {
  name: 'host-scheduling',
  setup(b) {
    b.onLoad({ filter: scheduling }, async (args) => {
      const text = await readFile(args.path, 'utf8');
      if (!text.includes(schedulingFrom)) {
        return { errors: [{ text: `${args.path}: "${schedulingFrom}" not found` }] };
      }
      rewritten = true;
      return {
        contents: text.replace(schedulingFrom, 'const setImmediate = doSetTimeout;'),
        loader: 'js',
      };
    });
  },
};

const result = await build({
  entryPoints: [join(here, 'indexed-db.js')],
  bundle: true,
  format: 'iife',
  globalName: 'vireoIndexedDB',
  target: 'es2022',
  charset: 'ascii',
  legalComments: 'none',
  minifyWhitespace: true,
  write: false,
  plugins: [hostScheduling],
  logLevel: 'warning',
});
if (result.errors.length > 0 || !rewritten) {
  if (!rewritten) console.error('not bundled: the library\'s task queue');
  process.exit(1);
}
// The free names the library uses resolve to the world's own, as the host
// captured them before any page script ran.
const body = result.outputFiles[0].text;
await writeFile(output,
  '(function (vireoIndexedDBNatives) {\n' +
  'const { structuredClone, setTimeout, DOMException } = vireoIndexedDBNatives;\n' +
  body + '\nreturn vireoIndexedDB.interfaces;\n})');
