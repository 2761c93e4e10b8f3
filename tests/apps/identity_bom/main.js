// Its package.json starts with a UTF-8 byte-order mark.
require('../identity/main.js');
