// A press on a list box's row chooses its option, as a browser's list box
// does: a plain press chooses it alone, Ctrl (or Meta) adds or removes it
// and Shift chooses the run from the last row pressed, where the box takes
// several; input and change follow a change of the choice.
import { Event } from 'linkedom';
import { listBoxOf } from './control-marks.js';
import { isDisabled } from './navigation.js';

// The option each list box's last plain or Ctrl press was on.
const anchors = new WeakMap();

function disabledOption(option) {
  if (option.hasAttribute('disabled')) return true;
  const group = option.parentElement;
  return !!group && group.localName === 'optgroup' &&
    group.hasAttribute('disabled');
}

// The list box whose row `target` is in, or null.
export function listBoxAt(target) {
  const option = target && target.closest ? target.closest('option') : null;
  return option && listBoxOf(option);
}

// `target` was pressed with `mouse`'s modifiers and the press's default
// was not prevented.
export function pressListBox(target, mouse) {
  const option = target && target.closest ? target.closest('option') : null;
  const select = option && listBoxOf(option);
  if (!select || isDisabled(select)) return;
  if (disabledOption(option)) return;
  const options = [...select.querySelectorAll('option')];
  const before = options.map((one) => one.hasAttribute('selected'));
  const several = select.hasAttribute('multiple');
  const adding = several && (mouse.ctrlKey || mouse.metaKey);
  const anchor = anchors.get(select);
  let chosen;
  if (several && mouse.shiftKey && anchor && options.includes(anchor)) {
    const [from, to] = [options.indexOf(anchor), options.indexOf(option)]
      .sort((a, b) => a - b);
    chosen = options.map((one, i) => (i >= from && i <= to &&
      !disabledOption(one)) || (adding && before[i]));
  } else {
    anchors.set(select, option);
    chosen = options.map((one, i) => (one === option
      ? !(adding && before[i]) : adding && before[i]));
  }
  if (chosen.every((value, i) => value === before[i])) return;
  options.forEach((one, i) => {
    if (chosen[i] !== before[i]) one.toggleAttribute('selected', chosen[i]);
  });
  select.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
  select.dispatchEvent(new Event('change', { bubbles: true }));
}
