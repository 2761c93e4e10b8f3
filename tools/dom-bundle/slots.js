// A shadow tree's slots as the standard gives them: the host's children a
// slot is assigned (by their `slot` attribute, the unnamed slot taking the
// rest), its fallback content only when flattening.
import { HTMLSlotElement } from 'linkedom';

function slotNameOf(node) {
  if (node.nodeType === 1) return node.getAttribute('slot') || '';
  return node.nodeType === 3 ? '' : null;
}

function assigned(slot) {
  const root = slot.getRootNode();
  const host = root && root.nodeType === 11 ? root.host : null;
  if (!host) return [];
  const name = slot.getAttribute('name') || '';
  // The first slot of a name in the tree takes the nodes.
  const first = [...root.querySelectorAll('slot')]
    .find((other) => (other.getAttribute('name') || '') === name);
  if (first !== slot) return [];
  return [...host.childNodes].filter((node) => slotNameOf(node) === name);
}

function flattened(slot) {
  const nodes = assigned(slot);
  const list = nodes.length ? nodes : [...slot.childNodes];
  const out = [];
  for (const node of list) {
    if (node.nodeType === 1 && node.localName === 'slot' &&
        node.getRootNode().nodeType === 11) {
      out.push(...flattened(node));
    } else {
      out.push(node);
    }
  }
  return out;
}

Object.defineProperties(HTMLSlotElement.prototype, {
  assignedNodes: {
    value(options) {
      return options && options.flatten ? flattened(this) : assigned(this);
    },
    configurable: true,
    writable: true,
  },
  assignedElements: {
    value(options) {
      return this.assignedNodes(options).filter((node) => node.nodeType === 1);
    },
    configurable: true,
    writable: true,
  },
});
