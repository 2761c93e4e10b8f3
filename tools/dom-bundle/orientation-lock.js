// screen.orientation.lock() and unlock() as a desktop window answers them:
// a desktop screen does not turn, so lock() rejects. Under the emulation of
// a phone's screen a full-screen page may lock it, as the emulated device
// lets it: the orientation and the screen's sides follow the lock until
// unlock() or the end of full screen.
import { Event } from 'linkedom';
import { Screen, ScreenOrientation, windowOf } from './screen.js';
import { mediaEnvironment } from './style.js';
import { isSandboxed, kSandboxedOrientationLock } from './document-facts.js';

const kLock = Symbol('orientationLock');
const kTypes = ['any', 'natural', 'landscape', 'portrait', 'portrait-primary',
  'portrait-secondary', 'landscape-primary', 'landscape-secondary'];
// A phone's screen is upright in its natural position.
const kAngles = { 'portrait-primary': 0, 'landscape-primary': 90,
  'portrait-secondary': 180, 'landscape-secondary': 270 };

// The documents that are full screen (the browser granted it).
const fullscreenDocuments = new WeakSet();

export function setDocumentFullscreen(document, fullscreen) {
  if (fullscreen) fullscreenDocuments.add(document);
  else fullscreenDocuments.delete(document);
}

// The lock in force; the emulation's end, or full screen's, ends it.
function lockOf(window) {
  if (!window || !window[kLock]) return null;
  if (mediaEnvironment(window).mobile !== true ||
      !fullscreenDocuments.has(window.document)) {
    window[kLock] = null;
  }
  return window[kLock];
}

function wrapGetter(prototype, name, wrap) {
  const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
  const get = descriptor.get;
  Object.defineProperty(prototype, name, {
    ...descriptor,
    get() { return wrap.call(this, get.call(this)); },
  });
}

wrapGetter(ScreenOrientation.prototype, 'type', function (type) {
  return lockOf(windowOf(this)) || type;
});
wrapGetter(ScreenOrientation.prototype, 'angle', function (angle) {
  const lock = lockOf(windowOf(this));
  return lock ? kAngles[lock] : angle;
});
// The screen's sides as the locked orientation holds it.
const sides = Object.fromEntries(['width', 'height', 'availWidth',
  'availHeight'].map((name) => [name,
  Object.getOwnPropertyDescriptor(Screen.prototype, name).get]));
for (const [name, other] of [['width', 'height'], ['height', 'width'],
  ['availWidth', 'availHeight'], ['availHeight', 'availWidth']]) {
  const otherGet = sides[other];
  wrapGetter(Screen.prototype, name, function (value) {
    const lock = lockOf(windowOf(this));
    if (!lock) return value;
    const turned = otherGet.call(this);
    const landscape = lock.startsWith('landscape');
    const wide = name === 'width' || name === 'availWidth';
    const long = Math.max(value, turned);
    const short = Math.min(value, turned);
    return wide === landscape ? long : short;
  });
}

// The type `wanted` gives a screen now showing `current`.
function lockedType(wanted, current) {
  if (wanted === 'any') return current;
  if (wanted === 'natural') return 'portrait-primary';
  if (wanted === 'landscape' || wanted === 'portrait') {
    return current.startsWith(wanted) ? current : `${wanted}-primary`;
  }
  return wanted;
}

function failure(message, name) {
  return new globalThis.DOMException(message, name);
}

// Locks to what `wanted` gives (null: unlocks); a new type fires change.
function setLock(orientation, window, wanted) {
  const before = orientation.type;
  window[kLock] = null;
  window[kLock] = wanted ? lockedType(wanted, orientation.type) : null;
  if (orientation.type !== before) orientation.dispatchEvent(new Event('change'));
}

Object.defineProperties(ScreenOrientation.prototype, {
  lock: {
    value: function lock(orientation) {
      if (arguments.length < 1) {
        return Promise.reject(new TypeError("Failed to execute 'lock' on " +
          "'ScreenOrientation': 1 argument required, but only 0 present."));
      }
      const wanted = String(orientation);
      if (!kTypes.includes(wanted)) {
        return Promise.reject(new TypeError("Failed to execute 'lock' on " +
          `'ScreenOrientation': The provided value '${wanted}' is not a ` +
          "valid enum value of type OrientationLockType."));
      }
      const window = windowOf(this);
      if (window && isSandboxed(window.document, kSandboxedOrientationLock)) {
        return Promise.reject(failure('The document is sandboxed and lacks ' +
          "the 'allow-orientation-lock' flag.", 'SecurityError'));
      }
      if (!window || mediaEnvironment(window).mobile !== true) {
        return Promise.reject(failure(
          'screen.orientation.lock() is not available on this device.',
          'NotSupportedError'));
      }
      if (!fullscreenDocuments.has(window.document)) {
        return Promise.reject(failure('The page needs to be fullscreen in ' +
          'order to call screen.orientation.lock().', 'SecurityError'));
      }
      setLock(this, window, wanted);
      return Promise.resolve(undefined);
    },
    configurable: true,
    enumerable: true,
    writable: true,
  },
  unlock: {
    value: function unlock() {
      const window = windowOf(this);
      if (window && window[kLock]) setLock(this, window, null);
    },
    configurable: true,
    enumerable: true,
    writable: true,
  },
});
