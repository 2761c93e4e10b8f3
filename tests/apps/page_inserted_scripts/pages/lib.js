window.LIB = 'lib';
log.push('lib.js ran');
