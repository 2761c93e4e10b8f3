import { word } from './dep.mjs';
trace.push(`main.mjs: ${word}`);
