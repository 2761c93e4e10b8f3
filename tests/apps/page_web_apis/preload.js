// The preload's isolated world leaves what it sees on the shared document.
const seen = [typeof [].toSorted, typeof Object.groupBy,
  typeof Promise.withResolvers, '__core-js_shared__' in globalThis];
window.addEventListener('DOMContentLoaded', () => {
  document.documentElement.dataset.preload = JSON.stringify(seen);
});
