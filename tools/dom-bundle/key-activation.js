// Keyboard activation, as a browser gives it to the focused element when
// the page did not prevent the key: Enter follows a link or presses a
// button, Enter in a form's text field submits the form through its
// default button (implicit submission), Space releases a button, a
// checkbox or a radio as a click.
const kButtonTypes = new Set(['submit', 'reset', 'button', 'image']);
const kToggleTypes = new Set(['checkbox', 'radio']);
// Input types whose Enter submits the form they belong to.
const kSubmitting = new Set(['text', 'search', 'url', 'tel', 'email',
  'password', 'date', 'month', 'week', 'time', 'datetime-local', 'number']);

const typeOf = (input) =>
  String(input.getAttribute('type') || 'text').toLowerCase();
const isButton = (element) => element.localName === 'button' ||
  (element.localName === 'input' && kButtonTypes.has(typeOf(element)));
const isSubmitButton = (element) =>
  (element.localName === 'button' &&
    ['submit', ''].includes(String(element.getAttribute('type') || '')
      .toLowerCase()) ) ||
  (element.localName === 'input' && ['submit', 'image'].includes(typeOf(element)));

function submitImplicitly(field) {
  const form = field.form;
  if (!form) return;
  const controls = [...form.elements];
  const button = controls.find(isSubmitButton);
  if (button) {
    if (!button.disabled) button.click();
    return;
  }
  // Without a button, only a form of one such field submits.
  const fields = controls.filter((control) => control.localName === 'input' &&
    kSubmitting.has(typeOf(control)));
  if (fields.length === 1) form.requestSubmit();
}

// `key` went down on `focused` and its default was not prevented.
export function activateByKeyDown(focused, key) {
  if (key !== 'Enter' || focused.disabled) return;
  if (focused.localName === 'a' && focused.hasAttribute('href')) {
    focused.click();
  } else if (isButton(focused)) {
    focused.click();
  } else if (focused.localName === 'input' && kSubmitting.has(typeOf(focused))) {
    submitImplicitly(focused);
  }
}

// `key` came up on `focused`, its default not prevented.
export function activateByKeyUp(focused, key) {
  if (key !== ' ' || focused.disabled) return;
  if (isButton(focused) || (focused.localName === 'input' &&
      kToggleTypes.has(typeOf(focused)))) {
    focused.click();
  }
}
