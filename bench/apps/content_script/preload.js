document.body.setAttribute('data-changed', 'preload');
