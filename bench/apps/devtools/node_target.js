// Plain Node under its own inspector, holding the same objects.
require('./objects.js');
setInterval(() => {}, 1000);
