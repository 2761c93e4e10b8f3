// Dialogs, popovers and details as a browser runs them: a dialog shown or
// shown modally (the rest of its document inert while it is the topmost
// modal one), closed with a return value or by Escape after `cancel`, a
// popover shown, hidden and toggled by script or by its invoking button,
// auto popovers dismissed by Escape and by a press outside, and the
// `beforetoggle` and `toggle` events.
import * as dom from 'linkedom';
import { hooks } from './hooks.js';
import { htmlClasses } from
  './node_modules/linkedom/esm/shared/register-html-class.js';
import { statePseudos } from './state-pseudos.js';
import {
  activeElementOf, focusElement, formOwner, isFocusable, isSubmitButton,
} from './navigation.js';

const classes = {};

const kModal = Symbol('modal');
const kReturnValue = Symbol('returnValue');
const kPrevious = Symbol('previousFocus');
const kShowing = Symbol('popoverShowing');
const kToggle = Symbol('pendingToggle');
const kDetailsOpen = Symbol('detailsOpen');
const kClosing = Symbol('closing');
const kInvoker = Symbol('invoker');
const kTarget = Symbol('popoverTarget');
// The document's open modal dialogs and showing popovers, oldest first:
// what Escape closes and what is above the rest of the page.
const kTopLayer = Symbol('topLayer');

export class ToggleEvent extends dom.Event {
  constructor(type, init = {}) {
    super(type, init);
    this.oldState = String(init.oldState ?? '');
    this.newState = String(init.newState ?? '');
  }
}

const topLayerOf = (document) => document[kTopLayer] ||
  (document[kTopLayer] = []);

// What `element` is in its document's top layer: 'modal' (a modal
// dialog) or 'popover' (a showing popover); null when not in it.
export function topLayerKind(element) {
  const layer = element.ownerDocument?.[kTopLayer];
  if (!layer || !layer.includes(element)) return null;
  return element[kModal] ? 'modal' : 'popover';
}

function leaveTopLayer(element) {
  const layer = topLayerOf(element.ownerDocument);
  const at = layer.indexOf(element);
  if (at >= 0) layer.splice(at, 1);
}

function domError(message, name) {
  return new classes.DOMException(message, name);
}

function changed(element) {
  if (hooks.changed) hooks.changed(element, ':state');
}

const later = (task) => Promise.resolve().then(task);

// --- Dialogs --------------------------------------------------------------

// The focusing steps of a dialog: its autofocus descendant, else its
// first focusable one.
function focusDialog(dialog) {
  const candidates = [...dialog.querySelectorAll('*')].filter(isFocusable);
  const target = candidates.find((e) => e.hasAttribute('autofocus')) ||
    candidates[0] || null;
  if (target) focusElement(target);
}

export function topModal(document) {
  const layer = document[kTopLayer];
  if (!layer) return null;
  for (let i = layer.length - 1; i >= 0; i--) {
    const element = layer[i];
    if (element[kModal] && element.isConnected) return element;
  }
  return null;
}

export class HTMLDialogElement extends dom.HTMLElement {
  constructor(ownerDocument, localName = 'dialog') {
    super(ownerDocument, localName);
  }

  get open() { return this.hasAttribute('open'); }
  set open(value) { this.toggleAttribute('open', !!value); }

  get returnValue() { return this[kReturnValue] ?? ''; }
  set returnValue(value) { this[kReturnValue] = String(value); }

  show() {
    if (this.hasAttribute('open')) {
      if (!this[kModal]) return;
      throw domError("Failed to execute 'show' on 'HTMLDialogElement': The " +
        'dialog is already open as a modal dialog, and therefore cannot be ' +
        'opened as a non-modal one.', 'InvalidStateError');
    }
    this.setAttribute('open', '');
    this[kPrevious] = activeElementOf(this.ownerDocument);
    focusDialog(this);
  }

  showModal() {
    const where = "Failed to execute 'showModal' on 'HTMLDialogElement': ";
    if (this.hasAttribute('open')) {
      if (this[kModal]) return;
      throw domError(where + 'The element already has an \'open\' attribute,' +
        ' and therefore cannot be opened modally.', 'InvalidStateError');
    }
    if (!this.isConnected) {
      throw domError(where + 'The element is not in a Document.',
        'InvalidStateError');
    }
    if (this[kShowing]) {
      throw domError(where + 'The dialog is already open as a Popover, and ' +
        'therefore cannot be opened as a modal dialog.', 'InvalidStateError');
    }
    this.setAttribute('open', '');
    this[kModal] = true;
    this[kPrevious] = activeElementOf(this.ownerDocument);
    topLayerOf(this.ownerDocument).push(this);
    changed(this);
    focusDialog(this);
  }

  close(result) {
    if (!this.hasAttribute('open')) return;
    this[kClosing] = true;
    try {
      this.removeAttribute('open');
    } finally {
      this[kClosing] = false;
    }
    if (result !== undefined) this[kReturnValue] = String(result);
    closed(this);
  }
}

// A dialog whose open attribute went: out of the top layer, the focus
// back where it was, and `close` in a later task.
function closed(dialog) {
  const wasModal = dialog[kModal];
  dialog[kModal] = false;
  leaveTopLayer(dialog);
  const previous = dialog[kPrevious];
  dialog[kPrevious] = null;
  if (wasModal) changed(dialog);
  if (previous && previous.isConnected && isFocusable(previous) &&
      (previous !== activeElementOf(dialog.ownerDocument))) {
    focusElement(previous);
  }
  later(() => dialog.dispatchEvent(new classes.Event('close')));
}

function cancelDialog(dialog) {
  const proceed = dialog.dispatchEvent(
    new classes.Event('cancel', { cancelable: true }));
  if (proceed) dialog.close();
}

// --- Popovers -------------------------------------------------------------

function popoverState(element) {
  const value = element.getAttribute('popover');
  if (value === null) return null;
  const lower = value.toLowerCase();
  if (lower === '' || lower === 'auto' || lower === 'hint') return 'auto';
  return 'manual';
}

function queueToggle(element, oldState, newState) {
  const pending = element[kToggle];
  if (pending) {
    pending.newState = newState;
    return;
  }
  const task = { oldState, newState };
  element[kToggle] = task;
  later(() => {
    element[kToggle] = null;
    element.dispatchEvent(new ToggleEvent('toggle', task));
  });
}

function checkPopover(element, member, showing) {
  const where = `Failed to execute '${member}' on 'HTMLElement': `;
  if (popoverState(element) === null) {
    throw domError(where + 'Not supported on elements that do not have a ' +
      "valid value for the 'popover' attribute.", 'NotSupportedError');
  }
  if (!!element[kShowing] !== showing) return false;
  if (!showing && !element.isConnected) {
    throw domError(where + 'Invalid on disconnected popover elements.',
      'InvalidStateError');
  }
  if (!showing && element.localName === 'dialog' &&
      element.hasAttribute('open') && element[kModal]) {
    throw domError(where + 'The dialog is already open as a dialog, and ' +
      'therefore cannot be opened as a popover.', 'InvalidStateError');
  }
  return true;
}

// The showing auto popovers of `document`, oldest first.
const autoPopovers = (document) => (document[kTopLayer] || [])
  .filter((e) => e[kShowing] && popoverState(e) === 'auto');

// Hides the showing auto popovers, newest first, down to the one that
// holds `node` or was opened from it.
function hideAutoPopoversUntil(document, node) {
  const showing = autoPopovers(document);
  for (let i = showing.length - 1; i >= 0; i--) {
    const popover = showing[i];
    if (node && (popover.contains(node) ||
        (popover[kInvoker] && popover[kInvoker].contains(node)))) {
      break;
    }
    hidePopover(popover, false);
  }
}

function showPopover(element, invoker) {
  if (!checkPopover(element, 'showPopover', false)) return;
  const event = new ToggleEvent('beforetoggle',
    { cancelable: true, oldState: 'closed', newState: 'open' });
  if (!element.dispatchEvent(event)) return;
  if (!checkPopover(element, 'showPopover', false)) return;
  if (popoverState(element) === 'auto') {
    // Its ancestor popovers (by the tree or by its invoker) stay.
    const ancestor = element.parentElement?.closest('[popover]') ||
      invoker?.closest('[popover]') || null;
    hideAutoPopoversUntil(element.ownerDocument, ancestor);
  }
  element[kShowing] = true;
  element[kPrevious] = activeElementOf(element.ownerDocument);
  element[kInvoker] = invoker || null;
  topLayerOf(element.ownerDocument).push(element);
  changed(element);
  queueToggle(element, 'closed', 'open');
}

function hidePopover(element, throwing = true) {
  if (throwing) {
    if (!checkPopover(element, 'hidePopover', true)) return;
  } else if (!element[kShowing]) {
    return;
  }
  if (popoverState(element) === 'auto') {
    // Popovers opened from inside this one go first.
    const showing = autoPopovers(element.ownerDocument);
    const at = showing.indexOf(element);
    for (let i = showing.length - 1; i > at; i--) {
      hidePopover(showing[i], false);
    }
  }
  element.dispatchEvent(new ToggleEvent('beforetoggle',
    { oldState: 'open', newState: 'closed' }));
  if (!element[kShowing]) return;
  element[kShowing] = false;
  element[kInvoker] = null;
  leaveTopLayer(element);
  changed(element);
  queueToggle(element, 'open', 'closed');
}

function popoverTargetOf(button) {
  const id = button.getAttribute('popovertarget');
  if (id === null) return null;
  if (isSubmitButton(button) && formOwner(button)) return null;
  const explicit = button[kTarget];
  const target = explicit && explicit.isConnected &&
    explicit.getRootNode() === button.getRootNode()
    ? explicit : button.ownerDocument.getElementById(id);
  return target && popoverState(target) !== null ? target : null;
}

function targetAction(button) {
  const action = (button.getAttribute('popovertargetaction') || '')
    .toLowerCase();
  return action === 'show' || action === 'hide' ? action : 'toggle';
}

// --- Inertness ------------------------------------------------------------

// Whether `element` is inert: under an `inert` attribute, or outside the
// topmost modal dialog (and everything above it).
export function isInert(element) {
  if (element.closest('[inert]')) return true;
  const document = element.ownerDocument;
  const modal = topModal(document);
  if (!modal) return false;
  const layer = document[kTopLayer];
  for (let i = layer.length - 1; i >= 0; i--) {
    if (layer[i].contains(element)) return false;
    if (layer[i] === modal) break;
  }
  return true;
}

// --- Installation -------------------------------------------------------

function define(prototype, members) {
  for (const [name, descriptor] of Object.entries(
    Object.getOwnPropertyDescriptors(members))) {
    Object.defineProperty(prototype, name,
      { ...descriptor, configurable: true, enumerable: true });
  }
}

export function installDialogs(deps) {
  Object.assign(classes, deps);
  htmlClasses.set('dialog', HTMLDialogElement);
  htmlClasses.set('DIALOG', HTMLDialogElement);

  define(dom.HTMLElement.prototype, {
    get popover() {
      const state = popoverState(this);
      return state === null ? null : state;
    },
    set popover(value) {
      if (value === null) this.removeAttribute('popover');
      else this.setAttribute('popover', String(value));
    },
    showPopover() { showPopover(this, null); },
    hidePopover() { hidePopover(this); },
    togglePopover(options) {
      const force = typeof options === 'object' && options !== null
        ? options.force : options;
      const showing = !!this[kShowing];
      if (showing && force !== true) hidePopover(this);
      else if (!showing && force !== false) showPopover(this, null);
      else checkPopover(this, 'togglePopover', showing);
      return !!this[kShowing];
    },
    get inert() { return this.hasAttribute('inert'); },
    set inert(value) { this.toggleAttribute('inert', !!value); },
  });
  const invokers = {
    get popoverTargetElement() { return popoverTargetOf(this); },
    // An element set here is the target until the attribute changes.
    set popoverTargetElement(element) {
      this[kTarget] = null;
      if (element === null || element === undefined) {
        this.removeAttribute('popovertarget');
        return;
      }
      this.setAttribute('popovertarget', '');
      this[kTarget] = element;
    },
    get popoverTargetAction() { return targetAction(this); },
    set popoverTargetAction(value) {
      this.setAttribute('popovertargetaction', String(value));
    },
  };
  define(dom.HTMLButtonElement.prototype, invokers);
  define(dom.HTMLInputElement.prototype, invokers);

  // A details element's open state heard as it changes: `toggle` in a
  // later task (one for a burst of changes); a dialog's open attribute
  // taken away ends it as close() does.
  const attributeChangedBefore = hooks.attributeChanged;
  hooks.attributeChanged = (element, name) => {
    if (attributeChangedBefore) attributeChangedBefore(element, name);
    if (name === 'popovertarget') element[kTarget] = null;
    if (name !== 'open') return;
    if (element.localName === 'details') {
      const open = element.hasAttribute('open');
      if (open === !!element[kDetailsOpen]) return;
      element[kDetailsOpen] = open;
      queueToggle(element, open ? 'closed' : 'open', open ? 'open' : 'closed');
    } else if (element.localName === 'dialog' && !element[kClosing] &&
        !element.hasAttribute('open') && element[kModal]) {
      closed(element);
    }
  };
  const disconnectedBefore = hooks.disconnected;
  hooks.disconnected = (element) => {
    if (disconnectedBefore) disconnectedBefore(element);
    const document = element.ownerDocument;
    const layer = document && document[kTopLayer];
    if (!layer || !layer.length) return;
    for (const held of [...layer]) {
      if (held.isConnected) continue;
      leaveTopLayer(held);
      held[kModal] = false;
      held[kShowing] = false;
    }
  };

  hooks.closeDialog = (dialog, submitter) => {
    dialog.close(submitter && submitter.hasAttribute('value')
      ? submitter.value : undefined);
  };
  hooks.activateButton = (button) => {
    const target = popoverTargetOf(button);
    if (!target) return false;
    const action = targetAction(button);
    const showing = !!target[kShowing];
    if (showing && action !== 'show') hidePopover(target, false);
    else if (!showing && action !== 'hide') showPopover(target, button);
    return true;
  };
  hooks.inert = isInert;
  hooks.hitTarget = (target, kind) => {
    const document = target.ownerDocument;
    // A press outside the auto popovers dismisses them; one on an
    // invoker keeps its popover, for the click to decide.
    if (kind === 'mousedown' && autoPopovers(document).length) {
      hideAutoPopoversUntil(document, target);
    }
    if (!isInert(target)) return target;
    const modal = topModal(document);
    if (modal && !target.closest('[inert]')) return modal;
    for (let at = target.parentElement; at; at = at.parentElement) {
      if (!isInert(at)) return at;
    }
    return null;
  };
  hooks.keyDefault = (document, key) => {
    if (key !== 'Escape') return;
    // The newest of the auto popovers and modal dialogs closes; manual
    // popovers stay.
    const layer = document[kTopLayer] || [];
    for (let i = layer.length - 1; i >= 0; i--) {
      const top = layer[i];
      if (top[kShowing] && popoverState(top) === 'auto') {
        hidePopover(top, false);
        return;
      }
      if (top[kModal]) {
        cancelDialog(top);
        return;
      }
    }
  };

  statePseudos.modal = (element) => !!element[kModal] &&
    element.hasAttribute('open');
  statePseudos['popover-open'] = (element) => !!element[kShowing];
}
