// Changes that can move a document's layout, counted and told to those who
// watch them (a page in preferred-size mode): each sink hears once per
// turn of the page's scripts, after the changes of that turn. A layout
// query between two changes reuses the last layout.
import { hooks } from './hooks.js';
import { onStateChange } from './state-pseudos.js';

const sinks = new Map();
let scheduled = false;
let joined = false;
// Moves on with every change of the realm's trees, attributes, sheets,
// states, media, fonts, images and animated values.
let changeCount = 0;
// Moves on with the changes the layout's markup does not show (an image
// arrived): the same markup then lays out otherwise.
let unseenCount = 0;

function note() {
  changeCount++;
  tell();
}

function tell() {
  if (scheduled || sinks.size === 0) return;
  scheduled = true;
  Promise.resolve().then(() => {
    scheduled = false;
    for (const sink of [...sinks.values()]) sink();
  });
}

// Joined to the other modules' hooks on first use, once they all set
// theirs.
function join() {
  joined = true;
  const changed = hooks.changed;
  hooks.changed = (element, name) => {
    if (changed) changed(element, name);
    note();
  };
  const mutated = hooks.mutated;
  hooks.mutated = (node, parent) => {
    if (mutated) mutated(node, parent);
    note();
  };
}

// Hover, focus, press and the URL's target restyle without a tree change.
onStateChange(note);

// The count of changes so far; the same count means the same layout.
// Joins the hooks on first use (no layout was made before it).
export function documentChangeCount() {
  if (!joined) join();
  return changeCount;
}

// The count of changes the markup does not show.
export const unseenChangeCount = () => unseenCount;

// A change neither the hooks nor the layout's markup see: an image
// arrived, a host-side input of the layout moved.
export function noteDocumentChanged() {
  unseenCount++;
  note();
}

// `sink()` runs after each turn that changed the realm's documents; a
// later sink of the same `key` replaces it.
export function watchChanges(key, sink) {
  if (!joined) join();
  sinks.set(key, sink);
}

// A change the hooks do not see (a declaration block's own text).
export function noteStyleChange() {
  note();
}

// A scroll: the watchers hear of it, the layout stays.
export function noteScrolled() {
  tell();
}
