// Another application, with a name of its own.
require('../instance_a/main.js');
