console.warn('worker %s', 'warns', { n: 1 });
throw new Error('worker failed');
