// The mouse as a page hears it: pointer events before the mouse events
// they stand for, the hovered element's over/out and enter/leave, the
// pressed buttons, pointer capture, clicks, auxclick and dblclick (on the
// release whose click count, as the system counted, is two).
import * as dom from 'linkedom';
import { MouseEvent, PointerEvent } from './window.js';
import { elementAtPoint } from './layout.js';
import { hooks } from './hooks.js';
import { setStateSource, stateChanged } from './state-pseudos.js';

// The mouse is pointer 1, always active.
const kMouse = 1;
const kButtonBits = [1, 4, 2];

const states = new WeakMap();
function stateOf(document) {
  let state = states.get(document);
  if (!state) {
    state = { hovered: null, buttons: 0, capture: null, pendingCapture: null,
      pressedTarget: null, pressedButton: 0, suppressMouse: false };
    states.set(document, state);
  }
  return state;
}

const pointerInit = (init, buttons, pressure) => ({ ...init, pointerId: kMouse,
  pointerType: 'mouse', isPrimary: true, width: 1, height: 1, buttons,
  pressure });

// Moves the capture to what setPointerCapture asked for, with the
// standard's lost/got events, before the next pointer event.
function processCapture(document, init) {
  const state = stateOf(document);
  let next = state.pendingCapture;
  if (next && !next.isConnected) next = null;
  if (next === state.capture) return;
  const old = state.capture;
  state.capture = next;
  const events = pointerInit(init, state.buttons, 0);
  if (old && old.isConnected) {
    old.dispatchEvent(new PointerEvent('lostpointercapture', events));
  }
  if (next) next.dispatchEvent(new PointerEvent('gotpointercapture', events));
}

const ancestry = (node) => {
  const chain = [];
  for (let at = node; at; at = at.parentNode) {
    if (at.nodeType === 1) chain.push(at);
  }
  return chain;
};

// The hovered element becomes `target`: out and leave at the old one and
// its ancestors the new one is not inside, over and enter the other way.
function moveHover(document, target, init) {
  const state = stateOf(document);
  const old = state.hovered && state.hovered.isConnected ? state.hovered : null;
  if (old === target) return;
  state.hovered = target;
  stateChanged();
  const pointer = pointerInit(init, state.buttons, state.buttons ? 0.5 : 0);
  const still = new Set(target ? ancestry(target) : []);
  if (old) {
    const leaving = ancestry(old).filter((node) => !still.has(node));
    const out = { relatedTarget: target };
    old.dispatchEvent(new PointerEvent('pointerout', { ...pointer, ...out }));
    for (const node of leaving) {
      node.dispatchEvent(new PointerEvent('pointerleave',
        { ...pointer, ...out, bubbles: false, cancelable: false }));
    }
    old.dispatchEvent(new MouseEvent('mouseout', { ...init, ...out }));
    for (const node of leaving) {
      node.dispatchEvent(new MouseEvent('mouseleave',
        { ...init, ...out, bubbles: false, cancelable: false }));
    }
  }
  if (target) {
    const before = new Set(old ? ancestry(old) : []);
    const entering = ancestry(target).filter((node) => !before.has(node))
      .reverse();
    const over = { relatedTarget: old };
    target.dispatchEvent(new PointerEvent('pointerover', { ...pointer, ...over }));
    for (const node of entering) {
      node.dispatchEvent(new PointerEvent('pointerenter',
        { ...pointer, ...over, bubbles: false, cancelable: false }));
    }
    target.dispatchEvent(new MouseEvent('mouseover', { ...init, ...over }));
    for (const node of entering) {
      node.dispatchEvent(new MouseEvent('mouseenter',
        { ...init, ...over, bubbles: false, cancelable: false }));
    }
  }
}

// The pointer left the document (out of the view, or into an iframe of
// another renderer): what it hovered hears it go.
export function leavePointer(document, init) {
  moveHover(document, null, init);
}

// The pointer is over an iframe at (x, y) whose frame is in another
// renderer: that iframe is hovered here, and hears no other event.
export function hoverFrameAt(document, x, y, init) {
  const hit = elementAtPoint(document, x, y);
  if (hit) moveHover(document, hit, { ...init, clientX: x, clientY: y });
}

// The nearest element holding both `a` and `b`.
function commonAncestor(a, b) {
  const chain = new Set(ancestry(a));
  for (let at = b; at; at = at.parentNode) {
    if (chain.has(at)) return at;
  }
  return null;
}

// Dispatches a mouse press, release or move (`kind`) at (x, y) with
// `mouse` the events' init; answers whether the page let its default
// happen and, for a press, the element pressed (`pressed`).
export function dispatchPointer(document, kind, x, y, buttonIndex, mouse) {
  const state = stateOf(document);
  processCapture(document, mouse);
  let hit = elementAtPoint(document, x, y) || document.documentElement;
  // Inert content and light-dismissed popovers decide where a press lands.
  if (hit && hooks.hitTarget) hit = hooks.hitTarget(hit, kind);
  if (!hit) return { allowed: true, target: null };
  const captured = state.capture && state.capture.isConnected
    ? state.capture : null;
  const target = captured || hit;
  if (!captured) moveHover(document, hit, mouse);
  const bit = kButtonBits[buttonIndex] || 1;
  if (kind === 'mousedown') state.buttons |= bit;
  const buttons = state.buttons;
  if (kind === 'mouseup') state.buttons &= ~bit;
  const init = { ...mouse, buttons: kind === 'mouseup' ? state.buttons : buttons };
  const pointerKind = { mousedown: 'pointerdown', mouseup: 'pointerup',
    mousemove: 'pointermove' }[kind];
  const pointer = pointerInit({ ...init, detail: 0 },
    init.buttons, init.buttons ? 0.5 : 0);
  const pointerAllowed = target.dispatchEvent(
    new PointerEvent(pointerKind, pointer));
  // A cancelled pointerdown keeps the mouse events back until the
  // buttons are up again; a click still comes.
  if (kind === 'mousedown' && !pointerAllowed) state.suppressMouse = true;
  let allowed = pointerAllowed;
  if (!state.suppressMouse) {
    allowed = target.dispatchEvent(new MouseEvent(kind, init)) && allowed;
  }
  if (kind === 'mousedown') {
    state.pressedTarget = target;
    state.pressedButton = buttonIndex;
    stateChanged();
  }
  if (kind === 'mouseup') {
    if (!state.buttons) state.suppressMouse = false;
    const pressed = state.pressedTarget;
    state.pressedTarget = null;
    stateChanged();
    const clicked = pressed && pressed.isConnected &&
      state.pressedButton === buttonIndex && commonAncestor(pressed, target);
    if (clicked) {
      const count = mouse.detail || 1;
      const click = { ...init, detail: count };
      if (buttonIndex === 0) {
        clicked.dispatchEvent(new PointerEvent('click',
          pointerInit(click, state.buttons, 0)));
        if (count === 2) clicked.dispatchEvent(new MouseEvent('dblclick', click));
      } else {
        clicked.dispatchEvent(new PointerEvent('auxclick',
          pointerInit(click, state.buttons, 0)));
      }
    }
    // Capture ends with the last button up.
    if (!state.buttons && state.pendingCapture) {
      state.pendingCapture = null;
      processCapture(document, mouse);
    }
  }
  return { allowed, target };
}

setStateSource('hovered', (document) => (document && states.get(document)
  ? states.get(document).hovered : null));
setStateSource('pressed', (document) => (document && states.get(document)
  ? states.get(document).pressedTarget : null));
setStateSource('focusedByPointer', (document) => !!(document &&
  states.get(document) && states.get(document).focusedByPointer));

// Focus a press gave is focus by the pointer (not shown as visible focus).
export function noteFocusByPointer(document, byPointer) {
  stateOf(document).focusedByPointer = byPointer;
}

function checkPointer(count, pointerId, method) {
  if (count < 1) {
    throw new TypeError(`Failed to execute '${method}' on 'Element': ` +
      '1 argument required, but only 0 present.');
  }
  if (Number(pointerId) !== kMouse) {
    throw new (globalThis.DOMException)(`Failed to execute '${method}' on ` +
      "'Element': No active pointer with the given id is found.",
      'NotFoundError');
  }
}

{
  const { Element } = dom;
  Object.defineProperties(Element.prototype, {
    setPointerCapture: {
      value: function setPointerCapture(pointerId) {
        checkPointer(arguments.length, pointerId, 'setPointerCapture');
        if (!this.isConnected) {
          throw new (globalThis.DOMException)("Failed to execute " +
            "'setPointerCapture' on 'Element': InvalidStateError",
            'InvalidStateError');
        }
        const state = stateOf(this.ownerDocument);
        // The mouse is captured only while a button is down.
        if (state.buttons) state.pendingCapture = this;
      },
      writable: true,
      configurable: true,
    },
    releasePointerCapture: {
      value: function releasePointerCapture(pointerId) {
        checkPointer(arguments.length, pointerId, 'releasePointerCapture');
        const state = stateOf(this.ownerDocument);
        if (state.pendingCapture === this) state.pendingCapture = null;
      },
      writable: true,
      configurable: true,
    },
    hasPointerCapture: {
      value: function hasPointerCapture(pointerId) {
        if (Number(pointerId) !== kMouse || !this.ownerDocument) return false;
        return stateOf(this.ownerDocument).pendingCapture === this;
      },
      writable: true,
      configurable: true,
    },
  });
}
