// Required by the preload and the child from inside the archive.
const fs = require('fs');
const path = require('path');

exports.describe = (who) =>
  `${who} read ${fs.readFileSync(path.join(__dirname, 'data.txt'), 'utf8')}` +
  ` from ${path.basename(path.dirname(__filename))}`;
