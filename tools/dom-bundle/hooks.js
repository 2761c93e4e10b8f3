// What the library tells the page document as the DOM changes; entry.js
// fills the hooks in, the rewritten library modules call them.
export const hooks = {
  // An element (and its subtree) put into a parent, as custom elements
  // hear of it: called before the library's own reactions.
  connected: null,
  // An element (and its subtree) taken out of its parent, after it left.
  disconnected: null,
  // An attribute of an element set or removed: (element, name).
  attributeChanged: null,
  // Any of the above, before them: (element, null) for an insertion,
  // (element, name) for an attribute, (null, null) for an element taken
  // out of its parent, (null, 'adoptedStyleSheets') for a document's or a
  // shadow root's new adopted sheets.
  changed: null,
  // A node inserted (no parent), removed from a parent, or a character
  // data node given new data (its parent): (node, parent).
  mutated: null,
  // Both of the above for the shadow trees' slots: (node, parent) as
  // `mutated` has them, (element, null, name) for an attribute.
  slots: null,
  // An element of a document took the focus: (document).
  focused: null,
  // A listener is about to be added to a target: (target, type).
  listenerAdding: null,
  // The form controls' module (forms.js and its neighbours) fills these:
  // a form's interactive validation, its controls' reset, its submission
  // entries of form-associated custom elements, a dialog closed by its
  // form, checkedness about to change, button activation (popover
  // targets), inertness, the element a press lands on, and a key's
  // default action.
  validateForm: null,
  resetControls: null,
  formAssociated: null,
  formEntries: null,
  closeDialog: null,
  checkedChanging: null,
  activating: null,
  activateButton: null,
  inert: null,
  hitTarget: null,
  keyDefault: null,
  edited: null,
  // A node is about to leave its parent: (node).
  removing: null,
  // The used value of property `name` of a laid-out element, or null for
  // its computed value: (element, name, read) with read(name) giving the
  // computed one.
  usedValue: null,
};
