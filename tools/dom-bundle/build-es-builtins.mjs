// Bundles the language built-ins a world lacks (es-builtins.js and the
// polyfill library's modules) into one ASCII script, run in each page and
// worker world before its own scripts. The library's shared state is
// taken off the global once it installed: the page never sees it.
// Usage: node build-es-builtins.mjs OUTPUT.js
import { build } from 'esbuild';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error('usage: node build-es-builtins.mjs OUTPUT.js');
  process.exit(2);
}

const result = await build({
  entryPoints: [join(here, 'es-builtins.js')],
  bundle: true,
  format: 'iife',
  target: 'es2020',
  charset: 'ascii',
  legalComments: 'none',
  minifyWhitespace: true,
  write: false,
  logLevel: 'warning',
});
if (result.errors.length > 0) process.exit(1);
await writeFile(output, result.outputFiles[0].text +
  "\ndelete globalThis['__core-js_shared__'];\n");
