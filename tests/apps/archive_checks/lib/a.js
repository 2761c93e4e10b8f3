module.exports = 'a+' + require('./b');
