// Throws while it runs.
throw new TypeError('thrown by the preload');
