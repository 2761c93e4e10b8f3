// A window's named properties: `window.left` for the iframe named "left",
// `window.main` for the element with id "main" (or an embed, form, img or
// object named "main"). The host asks only for names the window and its
// prototypes lack, so that global lookups that hit never come here; the
// names of a document are gathered in one walk and kept until the tree or
// an attribute changes.
import { hooks } from './hooks.js';

// Joined to the other modules' hook on first use, once they all set
// theirs.
let generation = 0;
let watching = false;
function watch() {
  watching = true;
  const previous = hooks.changed;
  hooks.changed = (element, name) => {
    generation++;
    if (previous) previous(element, name);
  };
}

const kNamedByName = new Set(['embed', 'form', 'img', 'object']);
const names = new WeakMap();

function namesOf(document) {
  if (!watching) watch();
  let known = names.get(document);
  if (known && known.generation === generation) return known;
  known = { generation, frames: new Map(), elements: new Map() };
  let frameIndex = 0;
  for (const element of document.querySelectorAll('[id], [name], iframe')) {
    const tag = element.localName;
    const name = element.getAttribute('name');
    if (tag === 'iframe') {
      if (name && !known.frames.has(name)) known.frames.set(name, frameIndex);
      frameIndex++;
    }
    const id = element.getAttribute('id');
    if (id && !known.elements.has(id)) known.elements.set(id, element);
    if (name && kNamedByName.has(tag) && !known.elements.has(name)) {
      known.elements.set(name, element);
    }
  }
  names.set(document, known);
  return known;
}

// The iframe index (as a number) the name gives, else its element, else
// undefined.
export function namedProperty(document, name) {
  const known = namesOf(document);
  const frame = known.frames.get(name);
  if (frame !== undefined) return frame;
  return known.elements.get(name);
}
