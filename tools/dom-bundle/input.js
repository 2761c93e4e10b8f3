// Input the browser sends a page: mouse events at the element the last
// layout has under the point (a click after a down and an up on one
// element, focus moving to what was pressed), keys at the focused element,
// and characters typed into a focused text field or editable content.
import { KeyboardEvent, WheelEvent } from './window.js';
import { elementAtPoint, scrollDocumentTo, scrollOffset } from './layout.js';
import { editFocused, insertIntoField, isTextField } from './editing.js';
import { activateByKeyDown, activateByKeyUp } from './key-activation.js';
import { editingHostOf, insertIntoHost, placeCaret } from './editable.js';
import { noteUserActivation } from './file_input.js';
import { dispatchDrop } from './file-drop.js';
import { activeElementOf } from './navigation.js';
import { hooks } from './hooks.js';
import { dispatchPointer, hoverFrameAt, leavePointer, noteFocusByPointer }
  from './pointer.js';
import { scrollByWheel } from './element-geometry.js';
import { listBoxAt, pressListBox } from './list-box.js';

const kButtons = { left: 0, middle: 1, right: 2 };

function modifierInit(modifiers) {
  const names = new Set(String(modifiers || '').split(' '));
  return {
    altKey: names.has('alt'), ctrlKey: names.has('control'),
    metaKey: names.has('meta'), shiftKey: names.has('shift'),
  };
}

// `kind` is 'mousedown', 'mouseup', 'mousemove', 'mouseleave',
// 'pointerinframe' (over an iframe of another renderer), 'wheel'
// (`text` the deltas, "x y"), 'keydown', 'keyup', 'char', 'edit',
// 'scrolltop' or 'scrollbottom'; answers false when the page prevented the
// event's default.
export function dispatchInput(document, kind, x, y, button, key, code, text,
  modifiers) {
  const init = { bubbles: true, cancelable: true, composed: true,
    view: document.defaultView, ...modifierInit(modifiers) };
  if (kind === 'mousedown' || kind === 'mouseup' || kind === 'keydown') {
    noteUserActivation(document);
  }
  if (kind === 'mousedown' || kind === 'mouseup' || kind === 'mousemove') {
    const mouse = { ...init, clientX: x, clientY: y, screenX: x, screenY: y,
      button: kButtons[button] ?? 0, detail: kind === 'mousemove' ? 0 : 1 };
    // A press's and release's text is the click count the system saw.
    const clicks = Math.max(1, Math.floor(Number(text)) || 1);
    if (kind !== 'mousemove') mouse.detail = clicks;
    const { allowed, target } = dispatchPointer(document, kind, x, y,
      kButtons[button] ?? 0, mouse);
    if (!target) return true;
    if (kind === 'mousedown') {
      const before = activeElementOf(document);
      // A press inside editable content focuses its host, the caret there.
      const host = editingHostOf(target);
      // A press on a list box's row focuses the list box.
      const focusing = host || listBoxAt(target) || target;
      noteFocusByPointer(document, true);
      if (allowed && typeof focusing.focus === 'function') focusing.focus();
      if (allowed && host) placeCaret(target);
      if (allowed) pressListBox(target, mouse);
      // Pressing where nothing takes focus takes it from the focused one.
      if (allowed && activeElementOf(document) === before && before &&
          before !== focusing && typeof before.blur === 'function') {
        before.blur();
      }
    }
    return allowed;
  }
  if (kind === 'mouseleave') {
    leavePointer(document, init);
    return true;
  }
  if (kind === 'pointerinframe') {
    hoverFrameAt(document, x, y, init);
    return true;
  }
  if (kind === 'drop') return dispatchDrop(document, x, y, text);
  if (kind === 'wheel') {
    const target = elementAtPoint(document, x, y) || document.documentElement;
    if (!target) return true;
    const [deltaX, deltaY] = String(text || '').split(' ').map(Number);
    const allowed = target.dispatchEvent(new WheelEvent('wheel', {
      ...init, clientX: x, clientY: y, screenX: x, screenY: y,
      deltaX: deltaX || 0, deltaY: deltaY || 0 }));
    if (allowed) scrollByWheel(target, deltaX || 0, deltaY || 0);
    return allowed;
  }
  // An editing command (`key`, with its `text`): answers the text for the
  // clipboard of a cut or a copy.
  if (kind === 'edit') return editFocused(document, String(key || ''), text);
  if (kind === 'scrolltop' || kind === 'scrollbottom') {
    scrollDocumentTo(document, scrollOffset(document)[0],
      kind === 'scrolltop' ? 0 : Number.MAX_SAFE_INTEGER);
    return true;
  }
  const focused = activeElementOf(document) || document.body ||
    document.documentElement;
  if (!focused) return true;
  if (kind === 'keydown' || kind === 'keyup') {
    if (kind === 'keydown') noteFocusByPointer(document, false);
    const allowed = focused.dispatchEvent(new KeyboardEvent(kind,
      { ...init, key: String(key || ''), code: String(code || '') }));
    if (allowed && kind === 'keydown' && hooks.keyDefault) {
      hooks.keyDefault(document, String(key || ''));
    }
    if (allowed && kind === 'keydown') activateByKeyDown(focused, String(key || ''));
    if (allowed && kind === 'keyup') activateByKeyUp(focused, String(key || ''));
    return allowed;
  }
  if (kind === 'char') {
    const typed = String(text || '');
    const allowed = focused.dispatchEvent(new KeyboardEvent('keypress',
      { ...init, key: typed, code: String(code || '') }));
    if (allowed && typed >= ' ' && isTextField(focused)) {
      insertIntoField(focused, typed);
    } else if (allowed && typed >= ' ' && editingHostOf(focused)) {
      insertIntoHost(editingHostOf(focused), typed);
    }
    return allowed;
  }
  return true;
}
