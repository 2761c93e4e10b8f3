// The preload's own world hears the page's transitions and runs its own
// animations; it leaves what it saw on the element for the page to read.
window.addEventListener('DOMContentLoaded', () => {
  const element = document.getElementById('world');
  const seen = [];
  element.addEventListener('transitionend', async (e) => {
    seen.push(e instanceof TransitionEvent, e.propertyName, e.elapsedTime);
    const animation = element.animate({ opacity: [0, 1] }, 30);
    const done = await animation.finished;
    seen.push(done === animation, animation instanceof Animation,
      element.getAnimations().length);
    element.dataset.seen = JSON.stringify(seen);
  });
});
