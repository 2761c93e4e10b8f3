var firstLoaded = true;
trace.push('first.js');
