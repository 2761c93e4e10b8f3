// Bundles a world's stream classes (streams.js and the streams library)
// into one ASCII script whose value is a function: given the host's
// values, it returns the interfaces. Each world runs it on its first use
// of a stream. Usage: node build-streams.mjs OUTPUT.js
import { build } from 'esbuild';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error('usage: node build-streams.mjs OUTPUT.js');
  process.exit(2);
}

const result = await build({
  entryPoints: [join(here, 'streams.js')],
  bundle: true,
  format: 'iife',
  globalName: 'vireoStreams',
  target: 'es2022',
  charset: 'ascii',
  legalComments: 'none',
  minifyWhitespace: true,
  write: false,
  logLevel: 'warning',
});
if (result.errors.length > 0) process.exit(1);
// The library looks up a few globals; it gets the world's own, as the
// host captured them before any page script ran.
const body = result.outputFiles[0].text;
await writeFile(output,
  '(function (vireoStreamsHost) {\n' +
  'const globalThis = vireoStreamsHost.scope;\n' +
  'const { queueMicrotask, structuredClone } = vireoStreamsHost.scope;\n' +
  body + '\nreturn vireoStreams.interfaces(vireoStreamsHost);\n})');
