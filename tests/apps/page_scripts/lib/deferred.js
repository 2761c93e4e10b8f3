trace.push('deferred.js');
