// Preload set-up of a sandboxed renderer, which runs without Node.js.
'use strict';
