// Start of the Node service of a utility process.
'use strict';
