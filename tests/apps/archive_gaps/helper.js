// Required by the workers from beside them.
const fs = require('fs');
const path = require('path');

exports.describe = (who) =>
  `${who} ${fs.readFileSync(path.join(__dirname, 'data.txt'), 'utf8').trim()}`;
