// Changes that can move a document's layout, told to those who watch them
// (a page in preferred-size mode): each sink hears once per turn of the
// page's scripts, after the changes of that turn.
import { hooks } from './hooks.js';

const sinks = new Map();
let scheduled = false;
let joined = false;

function note() {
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
