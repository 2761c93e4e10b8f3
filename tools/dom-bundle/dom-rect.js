// The rectangles element, range and drawing geometry is given as: a
// framework tells a box from a plain object by `instanceof DOMRect`.
const kRect = Symbol('rect');

export class DOMRectReadOnly {
  constructor(x = 0, y = 0, width = 0, height = 0) {
    this[kRect] = [Number(x), Number(y), Number(width), Number(height)];
  }

  get top() { const [, y, , h] = this[kRect]; return Math.min(y, y + h); }
  get bottom() { const [, y, , h] = this[kRect]; return Math.max(y, y + h); }
  get left() { const [x, , w] = this[kRect]; return Math.min(x, x + w); }
  get right() { const [x, , w] = this[kRect]; return Math.max(x, x + w); }

  toJSON() {
    const { x, y, width, height, top, right, bottom, left } = this;
    return { x, y, width, height, top, right, bottom, left };
  }
}

export class DOMRect extends DOMRectReadOnly {}

['x', 'y', 'width', 'height'].forEach((name, at) => {
  Object.defineProperty(DOMRectReadOnly.prototype, name, {
    get() { return this[kRect][at]; },
    configurable: true,
    enumerable: true,
  });
  Object.defineProperty(DOMRect.prototype, name, {
    get() { return this[kRect][at]; },
    set(value) { this[kRect][at] = Number(value); },
    configurable: true,
    enumerable: true,
  });
});
for (const name of ['top', 'bottom', 'left', 'right', 'toJSON']) {
  Object.defineProperty(DOMRectReadOnly.prototype, name,
    { enumerable: true });
}

// A client rectangle of `box` (anything with x, y, width and height).
export const domRect = (box) =>
  new DOMRect(box.x, box.y, box.width, box.height);

const kConstructible = 1;
const kJson = 16;
export const rectInterfaces = [
  ['DOMRectReadOnly', DOMRectReadOnly, kConstructible | kJson],
  ['DOMRect', DOMRect, kConstructible | kJson],
];
