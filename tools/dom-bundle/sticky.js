// Sticky boxes: a box with `position: sticky` is laid out where the flow
// puts it, then moved, as its scroll container (the nearest ancestor that
// scrolls, else the view) scrolls, so that it comes no nearer that
// container's edges than its insets, while its containing block (its
// parent's content box) still holds its margin box.

const kAutoInset = NaN;

// The inset `value` (a computed length) in pixels of a scrollport `size`
// long; NaN for auto or a value it does not read.
function insetOf(value, size) {
  const text = String(value ?? '').trim();
  if (/%$/.test(text)) return (parseFloat(text) / 100) * size;
  if (/^-?[\d.]+(px)?$/.test(text)) return parseFloat(text);
  return kAutoInset;
}

const px = (value) => {
  const number = parseFloat(value);
  return Number.isFinite(number) ? number : 0;
};

// The shift along one axis: `start`/`end` the box's border edges,
// `marginStart`/`marginEnd` its margins, `block` its containing block's
// content edges and `port` the scrollport's edges, all in the scroll
// container's content coordinates; `near`/`far` the insets from the start
// and end sides (NaN when auto). The start side wins where both ask.
function shiftAlong(start, end, marginStart, marginEnd, block, port, near,
  far) {
  let shift = 0;
  if (Number.isFinite(far)) {
    const wanted = port[1] - far - end;
    if (wanted < 0) shift = Math.max(wanted, Math.min(0, block[0] + marginStart - start));
  }
  if (Number.isFinite(near)) {
    const wanted = port[0] + near - start;
    if (wanted > 0) shift = Math.min(wanted, Math.max(0, block[1] - marginEnd - end));
  }
  return Math.round(shift);
}

// Whether `style` makes its element a scroll container.
function scrolls(style) {
  const scrolling = (value) => value && value !== 'visible' && value !== 'clip';
  return !!style && (scrolling(style.overflowX) || scrolling(style.overflowY));
}

// [dx, dy] the sticky `element` is moved by. `box(element)` answers an
// element's laid-out box as boxes come from the layout ([x, y, width,
// height, border left, top, right, bottom]) or null, `styleOf` its
// computed style, `scrollOf(element)` a scroll container's offsets and
// `reach(element)` the [right, bottom] its descendants' boxes reach;
// `view` is [scroll x, scroll y, width, height] of the document's view.
export function stickyShift(element,
  { box, styleOf, scrollOf, reach, view }) {
  const own = box(element);
  const parent = element.parentElement;
  const outer = parent && box(parent);
  const style = styleOf(element);
  if (!own || !outer || !style) return [0, 0];
  const parentStyle = styleOf(parent);
  const block = [
    [outer[0] + outer[4] + px(parentStyle?.paddingLeft),
      outer[0] + outer[2] - outer[6] - px(parentStyle?.paddingRight)],
    [outer[1] + outer[5] + px(parentStyle?.paddingTop),
      outer[1] + outer[3] - outer[7] - px(parentStyle?.paddingBottom)],
  ];
  // The scrollport: a scroll container's content box (its padding keeps
  // the box off its edges), moved by its scroll; else the view.
  let port = [[view[0], view[0] + view[2]], [view[1], view[1] + view[3]]];
  const document = element.ownerDocument;
  const root = document && document.documentElement;
  // The body's overflow is the view's while the root's is visible.
  const body = root && !scrolls(styleOf(root)) ? document.body : null;
  for (let node = parent; node && node !== root; node = node.parentElement) {
    const nodeStyle = styleOf(node);
    if (node === body || !scrolls(nodeStyle)) continue;
    const at = box(node);
    if (!at) break;
    const [sx, sy] = scrollOf(node) || [0, 0];
    port = [
      [at[0] + at[4] + px(nodeStyle.paddingLeft) + sx,
        at[0] + at[2] - at[6] - px(nodeStyle.paddingRight) + sx],
      [at[1] + at[5] + px(nodeStyle.paddingTop) + sy,
        at[1] + at[3] - at[7] - px(nodeStyle.paddingBottom) + sy],
    ];
    if (node === parent) {
      // The parent's content is all it scrolls through.
      const [right, bottom] = reach(parent);
      block[0][1] = Math.max(block[0][1], right);
      block[1][1] = Math.max(block[1][1], bottom);
    }
    break;
  }
  const width = port[0][1] - port[0][0];
  const height = port[1][1] - port[1][0];
  return [
    shiftAlong(own[0], own[0] + own[2], px(style.marginLeft),
      px(style.marginRight), block[0], port[0], insetOf(style.left, width),
      insetOf(style.right, width)),
    shiftAlong(own[1], own[1] + own[3], px(style.marginTop),
      px(style.marginBottom), block[1], port[1], insetOf(style.top, height),
      insetOf(style.bottom, height)),
  ];
}
