// Interfaces of the editing and tree-querying members, listed with the
// window's (see window.js): each world gets its own classes over these.
// Nothing here imports the window, which imports this list.

// Where a caret sits: a node and an offset in it (see text-geometry.js).
export class CaretPosition {
  #node;
  #offset;
  constructor(node, offset) {
    this.#node = node;
    this.#offset = offset;
  }
  get offsetNode() { return this.#node; }
  get offset() { return this.#offset; }
  getClientRect() { return CaretPosition.rectOf(this); }
  // Set by the text geometry.
  static rectOf() { return null; }
}

export const editingInterfaces = [
  ['CaretPosition', CaretPosition, 0],
];
