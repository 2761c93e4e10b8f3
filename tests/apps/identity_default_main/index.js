// The main script a package.json without "main" gets.
require('../identity/main.js');
