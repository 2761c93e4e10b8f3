// A context-isolated preload: the page can ask what this world sees.
const { bridge } = require('vireo');

bridge.publishToWorldId(0, 'isolated', () => [screen.width, outerWidth,
  screen instanceof Screen, visualViewport instanceof VisualViewport,
  screen.orientation instanceof EventTarget,
  Object.getPrototypeOf(screen) === Screen.prototype]);
