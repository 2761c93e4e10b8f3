postMessage([typeof require, typeof process === 'object' ? process.type : 'none'].join(' '));
