exports.named = 'named export';
module.exports.also = require('./more').more;
Object.assign(module.exports, require('./more'));
