// The screen a page's window is on, the window's place on it and the
// page's visual viewport, as the host tells them: `screen` with its
// orientation, screenX/screenY, outerWidth/outerHeight, `visualViewport`.
// Resizes reach the page at the frame's resize step, once per frame.
import { Event, EventTarget } from 'linkedom';
import {
  mediaChanged, mediaEnvironment, reportMediaChanges,
} from './style.js';

const kFacts = Symbol('screenFacts');
const kWindow = Symbol('window');
const kHandler = Symbol('handlers');

// Until the host tells: an 800 x 600 screen with the window at its corner.
function factsOf(window) {
  return window[kFacts] || (window[kFacts] = {
    window: [0, 0, 800, 600], screen: [0, 0, 800, 600],
    work: [0, 0, 800, 600], colorDepth: 24, angle: 0, scale: 1,
  });
}

// `on<type>` as a property: one listener, replaced when set again.
function defineHandlers(prototype, types) {
  for (const type of types) {
    Object.defineProperty(prototype, 'on' + type, {
      get() { return (this[kHandler] && this[kHandler][type]) || null; },
      set(value) {
        const handlers = this[kHandler] || (this[kHandler] = { __proto__: null });
        if (handlers[type]) this.removeEventListener(type, handlers[type]);
        handlers[type] = typeof value === 'function' ? value : null;
        if (handlers[type]) this.addEventListener(type, handlers[type]);
      },
      configurable: true,
      enumerable: true,
    });
  }
}

// The orientation type of a screen of `width` x `height` turned by
// `angle` degrees from its natural position.
function orientationType(width, height, angle) {
  const turned = angle === 90 || angle === 270;
  const naturalPortrait = turned ? width > height : height > width;
  const portraitNow = height > width;
  const secondary = naturalPortrait
    ? angle === 180 || angle === 270
    : angle === 180 || angle === 90;
  return `${portraitNow ? 'portrait' : 'landscape'}-` +
    `${secondary ? 'secondary' : 'primary'}`;
}

export class ScreenOrientation extends EventTarget {
  get type() {
    const facts = factsOf(this[kWindow]);
    return orientationType(facts.screen[2], facts.screen[3], facts.angle);
  }
  get angle() { return factsOf(this[kWindow]).angle; }
}
defineHandlers(ScreenOrientation.prototype, ['change']);

export class Screen extends EventTarget {
  get width() { return factsOf(this[kWindow]).screen[2]; }
  get height() { return factsOf(this[kWindow]).screen[3]; }
  get availWidth() { return factsOf(this[kWindow]).work[2]; }
  get availHeight() { return factsOf(this[kWindow]).work[3]; }
  get availLeft() { return factsOf(this[kWindow]).work[0]; }
  get availTop() { return factsOf(this[kWindow]).work[1]; }
  get colorDepth() { return factsOf(this[kWindow]).colorDepth; }
  get pixelDepth() { return factsOf(this[kWindow]).colorDepth; }
  get orientation() {
    const window = this[kWindow];
    if (!window[kOrientation]) {
      const orientation = new ScreenOrientation();
      orientation[kWindow] = window;
      window[kOrientation] = orientation;
    }
    return window[kOrientation];
  }
}
const kOrientation = Symbol('orientation');

// The part of the page the window shows: the whole layout viewport here
// (no pinch zoom), drawn at the emulated scale.
export class VisualViewport extends EventTarget {
  get width() { return mediaEnvironment(this[kWindow]).width; }
  get height() { return mediaEnvironment(this[kWindow]).height; }
  get scale() { return factsOf(this[kWindow]).scale; }
  get offsetLeft() { return 0; }
  get offsetTop() { return 0; }
  get pageLeft() { return this[kWindow].scrollX || 0; }
  get pageTop() { return this[kWindow].scrollY || 0; }
}
defineHandlers(VisualViewport.prototype, ['resize', 'scroll']);

const kScreen = Symbol('screen');
const kViewport = Symbol('visualViewport');

function viewportOf(window) {
  if (!window[kViewport]) {
    const viewport = new VisualViewport();
    viewport[kWindow] = window;
    window[kViewport] = viewport;
    // Its page offsets follow the document's scroll.
    const document = window.document;
    if (document) {
      document.addEventListener('scroll', (event) => {
        if (event.target === document) {
          viewport.dispatchEvent(new Event('scroll'));
        }
      });
    }
  }
  return window[kViewport];
}

export function installWindowScreen(Window) {
  const window = (name, get) => [name, { get, configurable: true }];
  const left = function () { return factsOf(this).window[0]; };
  const top = function () { return factsOf(this).window[1]; };
  Object.defineProperties(Window.prototype, Object.fromEntries([
    window('screen', function () {
      if (!this[kScreen]) {
        const screen = new Screen();
        screen[kWindow] = this;
        this[kScreen] = screen;
      }
      return this[kScreen];
    }),
    window('screenX', left),
    window('screenLeft', left),
    window('screenY', top),
    window('screenTop', top),
    window('outerWidth', function () { return factsOf(this).window[2]; }),
    window('outerHeight', function () { return factsOf(this).window[3]; }),
    window('visualViewport', function () { return viewportOf(this); }),
  ]));
}

const sameList = (a, b) => a.length === b.length &&
  a.every((value, i) => value === b[i]);

// The host tells the window's facts: [x, y, width, height] of the window,
// the screen and its work area, the colour depth, the rotation in degrees
// and the emulated paint scale. A turn of the screen fires `change` at
// its orientation; a new scale is a visual viewport resize, heard at the
// next resize step. True when a resize step is due.
export function setScreen(window, facts) {
  const rect = (value) => Array.isArray(value) && value.length === 4
    ? value.map((n) => Math.trunc(Number(n)) || 0) : [0, 0, 0, 0];
  const before = factsOf(window);
  const next = {
    window: rect(facts.window), screen: rect(facts.screen),
    work: rect(facts.work),
    colorDepth: Math.max(0, Math.trunc(Number(facts.colorDepth)) || 24),
    angle: [0, 90, 180, 270].includes(facts.angle) ? facts.angle : 0,
    scale: Number(facts.scale) > 0 ? Number(facts.scale) : 1,
  };
  const turned = orientationType(before.screen[2], before.screen[3],
    before.angle) !== orientationType(next.screen[2], next.screen[3],
    next.angle) || before.angle !== next.angle;
  window[kFacts] = next;
  const env = mediaEnvironment(window);
  env.screenWidth = next.screen[2];
  env.screenHeight = next.screen[3];
  if (next.scale !== before.scale) env.viewportResizePending = true;
  if (!sameList(before.screen, next.screen)) mediaChanged(window);
  if (turned && window[kOrientation]) {
    window[kOrientation].dispatchEvent(new Event('change'));
  }
  return env.resizePending === true || env.viewportResizePending === true ||
    env.mediaPending === true;
}

// The frame's resize step: a window whose viewport changed size since the
// last step hears `resize`, and so does its visual viewport (also when
// only its scale changed); then its media query lists hear their changes.
export function runResizeSteps(window) {
  const env = mediaEnvironment(window);
  const resized = env.resizePending === true;
  const viewport = resized || env.viewportResizePending === true;
  env.resizePending = false;
  env.viewportResizePending = false;
  if (resized) window.dispatchEvent(new Event('resize'));
  if (viewport && window[kViewport]) {
    window[kViewport].dispatchEvent(new Event('resize'));
  }
  reportMediaChanges(window);
}

export const screenInterfaces = [
  ['Screen', Screen, 0],
  ['ScreenOrientation', ScreenOrientation, 0],
  ['VisualViewport', VisualViewport, 0],
];

// The window a screen, orientation or visual viewport object tells of.
export function windowOf(object) {
  return object ? object[kWindow] : undefined;
}
