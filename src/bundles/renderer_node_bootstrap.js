// Start of Node.js in one script context of a renderer.
'use strict';
