// A preload's console, formatted as the page's is.
console.log('preload %s %d', 'says', 7);
