// Start of Node.js in a page worker.
'use strict';
