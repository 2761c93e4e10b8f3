// Registry of the runtime's modules, shared by every process.
'use strict';
