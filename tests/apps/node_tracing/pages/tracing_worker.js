let answer;
try {
  require('trace_events').createTracing({ categories: ['v8'] }).enable();
  answer = 'enabled';
} catch (error) {
  answer = error.code;
}
postMessage(answer);
