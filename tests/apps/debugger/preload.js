window.preloadSecret = 'only in the preload world';
