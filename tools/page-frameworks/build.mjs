// Writes the frameworks' production builds, as a page loads them, into the
// folder given: the published browser builds copied as they are, and the
// module-only packages bundled into one script each that puts the
// framework on the window. Usage: node build.mjs <out-dir>
import { copyFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node build.mjs <out-dir>');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

// The DOM bundle's own bundler.
const esbuild = createRequire(join(here, '..', 'dom-bundle', 'package.json'))(
  'esbuild');

const copies = {
  'vue.js': 'vue/dist/vue.global.prod.js',
  'jquery.js': 'jquery/dist/jquery.min.js',
  'alpine.js': 'alpinejs/dist/cdn.min.js',
  'htmx.js': 'htmx.org/dist/htmx.min.js',
  // Over the page's window.Vue.
  'vue-router.js': 'vue-router/dist/vue-router.global.prod.js',
  'pinia.js': 'pinia/dist/pinia.iife.prod.js',
  'sortable.js': 'sortablejs/Sortable.min.js',
  'quill.js': 'quill/dist/quill.js',
  'quill.css': 'quill/dist/quill.snow.css',
  'dayjs.js': 'dayjs/dayjs.min.js',
  'dayjs-de.js': 'dayjs/locale/de.js',
  'dayjs-relative.js': 'dayjs/plugin/relativeTime.js',
  'bootstrap.js': 'bootstrap/dist/js/bootstrap.bundle.min.js',
  'bootstrap.css': 'bootstrap/dist/css/bootstrap.min.css',
};
for (const [name, file] of Object.entries(copies)) {
  copyFileSync(join(here, 'node_modules', file), join(out, name));
}

const bundles = {
  'react.js': `import * as React from 'react';
    import * as ReactDOMClient from 'react-dom/client';
    window.React = React;
    window.ReactDOMClient = ReactDOMClient;`,
  // React with its router and a store, sharing the one React.
  'react-app.js': `import * as React from 'react';
    import * as ReactDOM from 'react-dom';
    import * as ReactDOMClient from 'react-dom/client';
    import * as ReactRouter from 'react-router';
    import * as Redux from 'redux';
    Object.assign(window, { React, ReactDOM, ReactDOMClient, ReactRouter, Redux });`,
  'preact.js': `import * as preact from 'preact';
    import * as hooks from 'preact/hooks';
    window.preact = preact;
    window.preactHooks = hooks;`,
  'lit.js': `import * as lit from 'lit';
    window.lit = lit;`,
  'codemirror.js': `import * as view from '@codemirror/view';
    import * as state from '@codemirror/state';
    window.CodeMirror = { view, state };`,
};
for (const [name, contents] of Object.entries(bundles)) {
  await esbuild.build({
    stdin: { contents, resolveDir: here, loader: 'js' },
    bundle: true,
    format: 'iife',
    platform: 'browser',
    // The packages' production builds, as a site's bundler picks them.
    define: { 'process.env.NODE_ENV': '"production"' },
    conditions: ['production'],
    legalComments: 'none',
    outfile: join(out, name),
    logLevel: 'error',
  });
}
