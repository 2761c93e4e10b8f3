// Start-up of the browser process. Called as a function of Node's
// `process` object and its built-in `require`; loads the application's
// main script.
'use strict';
