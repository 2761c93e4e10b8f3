// Start-up of script-runtime mode, where Node.js runs alone.
'use strict';
