import { word } from './word.js';
log.push('module src: ' + word);
