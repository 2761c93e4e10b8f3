// A page's pixels through real renderers: captures of the whole view and
// of a region, at a zoom level and at a display scale, with linked and
// imported sheets, after a timer's change, flex containers, a reset
// sheet's rules, custom properties, math functions, painted effects and
// background images. Prints "FAILED <name>: <why>" for each check that
// does not hold, then exits 1.
const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, clipboard, webContents, WebPageWindow } = require('vireo');
const { WebContents } = webContents;
const screenControls = process._linkedBinding('screen_test');
const windowControls = process._linkedBinding('window_test');
const contentsControls = process._linkedBinding('contents_test');
// What the page's widget was forwarded, in order.
const forwarded = (contents) => contentsControls.forwardedInput(
  contents.mainFrame.processId, contents.mainFrame.routingId);
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function load(contents, name) {
  return new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', name), {});
  });
}

// The ARGB colour at (x, y) of a native image.
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return ((bytes[i + 3] << 24) | (bytes[i + 2] << 16) | (bytes[i + 1] << 8) |
    bytes[i]) >>> 0;
}
const hex = (value) => '0x' + value.toString(16).toUpperCase();
const colours = (image, points) =>
  points.map(([x, y]) => hex(pixel(image, x, y)));

async function openPage(name) {
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  await load(window.webContents, name);
  return window;
}

async function boxChecks() {
  const window = await openPage('box.html');
  const contents = window.webContents;
  const whole = await contents.capturePage();
  expect('whole size', whole.getSize(), { width: 800, height: 600 });
  expect('whole pixels', colours(whole, [[10, 20], [109, 69], [9, 20],
    [110, 70], [400, 300]]),
  ['0xFFFF0000', '0xFFFF0000', '0xFFFFFFFF', '0xFFFFFFFF', '0xFFFFFFFF']);
  const region = await contents.capturePage(
    { x: 10, y: 20, width: 100, height: 50 });
  expect('region size', region.getSize(), { width: 100, height: 50 });
  expect('region pixels', colours(region, [[0, 0], [99, 49], [50, 25]]),
    ['0xFFFF0000', '0xFFFF0000', '0xFFFF0000']);
  expect('box values', await contents.mainFrame.runScriptInWindow(`(() => {
    const box = document.getElementById('box');
    const rect = box.getBoundingClientRect();
    return [rect.x, rect.y, rect.width, rect.height, box.offsetWidth,
      box.offsetHeight, box.clientWidth, box.getClientRects().length,
      document.elementFromPoint(50, 40) === box,
      document.elementFromPoint(500, 400) === box];
  })()`), [10, 20, 100, 50, 100, 50, 100, 1, true, false]);
  const past = await contents.capturePage(
    { x: 700, y: 500, width: 1e9, height: 1e9 });
  const outside = await contents.capturePage(
    { x: 900, y: 0, width: 10, height: 10 });
  expect('regions past the view', [past.getSize(), outside.isEmpty()],
    [{ width: 100, height: 100 }, true]);
  const notARect = await contents.capturePage('everything');
  expect('not a rectangle', notARect.getSize(), { width: 800, height: 600 });

  contents.setZoomLevel(1);
  const zoomed = await contents.capturePage();
  expect('zoomed box', colours(zoomed, [[12, 24], [131, 83], [11, 24],
    [132, 84]]),
  ['0xFFFF0000', '0xFFFF0000', '0xFFFFFFFF', '0xFFFFFFFF']);
  contents.setZoomLevel(0);

  // The page's layout values and media follow its zoom.
  await load(contents, 'zoom.html');
  const zoomValues = () => contents.mainFrame.runScriptInWindow(`(() => {
    const half = document.getElementById('half');
    const rect = half.getBoundingClientRect();
    return [innerWidth, devicePixelRatio, rect.width, rect.height,
      half.offsetWidth, matchMedia('(max-width: 700px)').matches];
  })()`);
  const unzoomed = await zoomValues();
  contents.setZoomLevel(1);
  await sleep(100);
  expect('layout values at a zoom', [unzoomed, await zoomValues()],
    [[800, 1, 400, 10, 400, false], [667, 1.2, 333, 20, 333, true]]);
  expect('zoomed layout painted', colours(await contents.capturePage(),
    [[398, 5], [402, 5], [5, 22], [5, 26]]),
  ['0xFFFF0000', '0xFFFFFFFF', '0xFFFF0000', '0xFFFFFFFF']);
  contents.setZoomLevel(0);
  await load(contents, 'box.html');
  let zoomError = null;
  try {
    contents.setZoomFactor(NaN);
  } catch (error) {
    zoomError = error.message.length;
  }
  contents.setZoomFactor(1.2);
  expect('zoom factor', [zoomError, Math.round(contents.getZoomLevel() * 1e6)],
    [46, 1e6]);
  contents.setZoomLevel(0);

  screenControls.changeDisplay(0, { bounds: [0, 0, 1920, 1080], dpi: 144 },
    4);
  const scaled = await contents.capturePage();
  expect('scaled size', scaled.getSize(), { width: 1200, height: 900 });
  expect('scaled box', colours(scaled, [[15, 30], [164, 104], [165, 105]]),
    ['0xFFFF0000', '0xFFFF0000', '0xFFFFFFFF']);
  screenControls.changeDisplay(0, { bounds: [0, 0, 1920, 1080], dpi: 96 }, 4);
  window.destroy();
}

async function sheetChecks() {
  const window = await openPage('linked.html');
  const image = await window.webContents.capturePage();
  expect('linked and imported', colours(image, [[20, 20], [70, 20], [95, 20]]),
    ['0xFF0000FF', '0xFF00FF00', '0xFFFFFFFF']);
  window.destroy();
}

async function flexChecks() {
  const window = await openPage('flex.html');
  const image = await window.webContents.capturePage();
  // A row: the second child sits beside the first, nothing under them.
  expect('flex row', colours(image, [[10, 10], [40, 10], [10, 40], [70, 10]]),
    ['0xFFFF0000', '0xFF0000FF', '0xFFFFFFFF', '0xFFFFFFFF']);
  window.destroy();
}

// Math functions of percentages and em in a sheet's rule, and an absolute
// box of the initial containing block at the viewport's bottom.
async function mathChecks() {
  const window = await openPage('math.html');
  const image = await window.webContents.capturePage();
  expect('math and the viewport', colours(image, [[85, 20], [95, 20],
    [465, 20], [475, 20], [50, 590]]), ['0xFFFFFFFF', '0xFF0000FF',
    '0xFF0000FF', '0xFFFFFFFF', '0xFFFF0000']);
  window.destroy();
}

// A page with a reset sheet's universal pseudo-element rules: only a
// pseudo-element with content takes a place; header rows have their size;
// numeric font weights are drawn at their weight; class names with escaped
// characters match; sibling and first-child rules count elements only;
// border-box heights hold their padding and borders.
async function resetChecks() {
  const window = await openPage('reset.html');
  expect('reset sheet', await window.webContents.mainFrame.runScriptInWindow(`(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const wide = (id) => Math.round(box(id).width);
    return [box('first').left, box('last').left, box('c1').left, box('c2').left,
      box('c3').top === box('c1').top, box('h1').width > 20,
      box('h2').left === box('d2').left, box('d1').top > box('h1').top,
      wide('bold') > wide('plain'), wide('short') === wide('bold'),
      wide('inline') > wide('plain'), ['u1', 'u2', 'u3', 'u4', 'u5'].map(wide),
      [box('s1').top - box('stack').top, box('s2').top - box('s1').bottom,
        wide('s1')], [box('bb').height, box('bf').height]];
  })()`), [0, 250, 0, 100, true, true, true, true, true, true, true,
    [20, 100, 25, 10, 40], [0, 10, 30], [60, 48]]);
  window.destroy();
}

// Sizes the layout engine gets wrong by itself: the room a table has over
// its columns' content shared in proportion to it, inline boxes' closing
// padding in shrink-to-fit widths, border boxes' percentage heights, their
// widths beside a height and percentages of their content width.
async function sizingChecks() {
  const window = await openPage('sizing.html');
  expect('sizing', await window.webContents.mainFrame.runScriptInWindow(`(() => {
    const box = (el) => el.getBoundingClientRect();
    const columns = (id) => [...document.getElementById(id).rows[0].cells]
      .map((cell) => Math.round(box(cell).width));
    // Each padded link on the box's one line, the box as wide as they are.
    const fits = (id) => {
      const links = [...document.querySelectorAll('#' + id + ' a')];
      const width = links.reduce((sum, a) => sum + box(a).width, 0);
      return links.every((a) => box(a).top === box(links[0]).top) &&
        Math.round(box(document.getElementById(id)).width) === Math.round(width);
    };
    const height = (id) => box(document.getElementById(id)).height;
    const width = (id) => box(document.getElementById(id)).width;
    return [columns('auto'), columns('fixed'), columns('fixed-only'),
      ['nav', 'side', 'item'].map(fits),
      ['bb-in-bb', 'bb-in-content', 'content-in-bb'].map(height),
      ['wide-bb', 'half-bb', 'field-bb', 'full', 'full-table'].map(width),
      height('field-bb')];
  })()`), [[100, 200, 300], [100, 125, 375], [200, 400], [true, true, true],
    [80, 100, 100], [300, 400, 200, 260, 260], 38]);
  window.destroy();
}

// A fixed box between all four insets with a size of its own and auto
// margins: painted centred in the view, at its own size.
async function modalChecks() {
  const window = await openPage('modal.html');
  const contents = window.webContents;
  const [left, top, right, bottom] = await contents.mainFrame.runScriptInWindow(
    `(() => { const r = document.getElementById('modal').getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom]; })()`);
  const image = await contents.capturePage();
  expect('centred modal', [left + right, top + bottom, colours(image, [
    [left, top], [right - 1, bottom - 1], [left - 1, top], [right, bottom - 1],
    [left, top - 1], [right - 1, bottom]])],
  [800, 600, ['0xFF0000FF', '0xFF0000FF', '0xFFFFFFFF', '0xFFFFFFFF',
    '0xFFFFFFFF', '0xFFFFFFFF']]);
  window.destroy();
}

// Values through custom properties: the root's, a theme's over it, one
// declared in the same rule and one in a style attribute.
async function variableChecks() {
  const window = await openPage('vars.html');
  const image = await window.webContents.capturePage();
  expect('custom properties', colours(image, [[30, 30], [30, 120], [30, 190],
    [30, 214], [50, 214], [130, 30]]), ['0xFF0000FF', '0xFFFF0000',
    '0xFF008000', '0xFF000000', '0xFFFFFFFF', '0xFFFFFFFF']);
  window.destroy();
}

// Colours the layout engine cannot read, gradients, opacity, shadows and
// outlines, each within a few levels of its channels.
async function effectChecks() {
  const window = await openPage('effects.html');
  const image = await window.webContents.capturePage();
  const near = (point, rgb) => {
    const value = pixel(image, ...point);
    const channels = [(value >> 16) & 255, (value >> 8) & 255, value & 255];
    return channels.every((c, i) => Math.abs(c - rgb[i]) <= 8);
  };
  const kPoints = [
    ['gradient start', [1, 10], [255, 0, 0]],
    ['gradient end', [58, 10], [0, 0, 255]],
    ['hsl()', [90, 10], [0, 128, 0]],
    ['opacity', [130, 10], [128, 128, 128]],
    ['shadow', [22, 50], [255, 0, 0]],
    ['past the shadow', [30, 50], [255, 255, 255]],
    ['outline', [59, 50], [0, 0, 255]],
    ['inset shadow', [122, 50], [0, 0, 255]],
    ['inside the inset shadow', [130, 50], [255, 255, 255]],
  ];
  for (const [name, point, rgb] of kPoints) {
    expect(name, near(point, rgb), true);
  }
  window.destroy();
}

// Transformed boxes: painted, measured and hit where they show; their
// offsets stay as laid out.
async function transformChecks() {
  const window = await openPage('transforms.html');
  const contents = window.webContents;
  const image = await contents.capturePage();
  expect('transformed pixels', colours(image, [[110, 30], [10, 10], [220, 45],
    [202, 2], [355, 5], [305, 5]]), ['0xFFFF0000', '0xFFFFFFFF', '0xFF0000FF',
    '0xFFFFFFFF', '0xFF00FF00', '0xFFFFFFFF']);
  expect('transformed geometry',
    await contents.mainFrame.runScriptInWindow('geometry()'), {
      c: [350, 0, 20, 20], hits: ['t', '', 'r', '', 'c', ''],
      r: [191.72, -8.28, 56.57, 56.57], t: [100, 20, 40, 40],
      untransformed: [0, 0, 40, 40] });
  contents.sendInputEvent({ type: 'mouseDown', x: 110, y: 30, button: 'left',
    clickCount: 1 });
  contents.sendInputEvent({ type: 'mouseUp', x: 110, y: 30, button: 'left',
    clickCount: 1 });
  expect('a click where the box shows',
    await contents.mainFrame.runScriptInWindow('window.log'), ['click t']);
  window.destroy();
}

// An empty field shows its placeholder in grey; a value replaces it.
async function placeholderChecks() {
  const window = await openPage('placeholder.html');
  const contents = window.webContents;
  // The darkest pixel of the band of a field: grey, black or none (white).
  const darkest = (image, top) => {
    let least = 255;
    for (let y = top; y < top + 30; y++) {
      for (let x = 0; x < 150; x++) least = Math.min(least, pixel(image, x, y) & 255);
    }
    return least === 255 ? 'none' : (least > 60 ? 'grey' : 'black');
  };
  let image = await contents.capturePage();
  expect('placeholders', [0, 40, 80].map((top) => darkest(image, top)),
    ['grey', 'black', 'grey']);
  await contents.mainFrame.runScriptInWindow('fill()');
  image = await contents.capturePage();
  expect('a value replaces the placeholder', darkest(image, 0), 'black');
  window.destroy();
}

// Date and time fields show their placeholders when empty and their values
// as a US English browser writes them: the ink of each field's text is as
// wide as that of the same text beside it.
async function dateFieldChecks() {
  const window = await openPage('date-fields.html');
  const contents = window.webContents;
  const rows = await contents.mainFrame.runScriptInWindow('rows()');
  const image = await contents.capturePage();
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  // The first and last columns of dark pixels in [x, y, width, height].
  const ink = ([x, y, w, h]) => {
    let first = null;
    let last = null;
    for (let cx = x + 2; cx < x + w - 2; cx++) {
      for (let cy = y + 2; cy < y + h - 2; cy++) {
        const i = (cy * width + cx) * 4;
        if (bytes[i] < 100 && bytes[i + 1] < 100 && bytes[i + 2] < 100) {
          if (first === null) first = cx;
          last = cx;
          break;
        }
      }
    }
    return first === null ? 0 : last - first + 1;
  };
  expect('date field texts', rows.map(([name, field, text]) => {
    const [shown, wanted] = [ink(field), ink([text[0] - 3, text[1] - 3,
      text[2] + 6, text[3] + 6])];
    return Math.abs(shown - wanted) <= 1 ? 'shown' : `${name}: ${shown}`;
  }), rows.map(() => 'shown'));
  window.destroy();
}

// List boxes (a multiple select, a select of several rows) show their rows,
// the chosen ones highlighted, scroll the rest, and presses choose rows.
async function listBoxChecks() {
  const window = await openPage('list-box.html');
  const contents = window.webContents;
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  const boxes = await run('boxes()');
  const row = boxes.o1[3];
  // [select, rows shown, first option's index in boxes()]
  expect('rows shown', [['several', 4, 1], ['sized', 3, 8],
    ['grouped', 5, 11]].map(([id, rows, first]) => {
    const [x, y, , height] = boxes[id];
    const option = boxes[`o${first}`];
    return [height - 2 === rows * row, option[0] === x + 1,
      boxes[`o${first + 1}`][1] - option[1] === row];
  }), Array(3).fill([true, true, true]));
  expect('a dropdown stays one line', boxes.dropdown[3] < 2 * row, true);
  expect('the rest scroll', await run(`(() => {
    const e = document.getElementById('several');
    return [e.scrollHeight, e.clientHeight]; })()`), [6 * row, 4 * row]);
  const grey = '0xFFCECECE';
  const white = '0xFFFFFFFF';
  // The right end of each row of the first list box, past its text.
  const rowPoints = (count) => [...Array(count).keys()].map((i) =>
    [boxes.several[0] + boxes.several[2] - 4, boxes.o1[1] + i * row + 2]);
  const shown = async () => colours(await contents.capturePage(), rowPoints(4));
  expect('the chosen row highlighted', await shown(),
    [white, grey, white, white]);
  const press = (id, modifiers = []) => {
    const [x, y, width, height] = boxes[id];
    const at = { x: x + width / 2, y: y + height / 2, button: 'left',
      clickCount: 1, modifiers };
    contents.sendInputEvent({ type: 'mouseDown', ...at });
    contents.sendInputEvent({ type: 'mouseUp', ...at });
  };
  // [option pressed, modifiers, then chosen in `several`]
  const presses = [['o3', [], [2]], ['o4', ['control'], [2, 3]],
    ['o2', ['shift'], [1, 2, 3]], ['o3', ['control'], [1, 3]],
    ['o5', [], [1, 3]], ['o1', ['shift'], [0, 1, 2]]];
  const seen = [];
  for (const [id, modifiers] of presses) {
    press(id, modifiers);
    seen.push(await run(`chosen('several')`));
  }
  expect('presses choose rows', seen, presses.map(([, , chosen]) => chosen));
  expect('rows drawn as chosen', await shown(), [grey, grey, grey, white]);
  press('o8');
  press('o8', ['control']);
  press('o12');
  expect('single-choice boxes', await run(`[chosen('sized'),
    chosen('grouped'), document.activeElement.id, log]`),
  [[0], [1], 'grouped', [...Array(5).fill(['input several', 'change several'])
    .flat(), 'input sized', 'change sized', 'input grouped',
    'change grouped']]);
  window.destroy();
}

// 3D transforms flattened to the view: turns about the x and y axes, depth
// from a parent's perspective and from the list, a given 4x4 matrix, and
// faces turned away hidden (a card that flips).
async function depthChecks() {
  const window = await openPage('depth.html');
  const image = await window.webContents.capturePage();
  const [red, white] = ['0xFFFF0000', '0xFFFFFFFF'];
  // [what, point, colour]
  const points = [['x turn inside', [70, 70], red],
    ['x turn outside', [70, 40], white], ['y turn inside', [210, 70], red],
    ['y turn outside', [170, 70], white], ['depth in the list', [350, 70], red],
    ['narrowed by depth', [392, 70], white], ['4x4 moved', [565, 125], red],
    ['4x4 left', [445, 25], white], ['nearer, larger', [137, 277], '0xFF800080'],
    ['unflipped card', [260, 260], '0xFF0000FF'],
    ['flipped card', [460, 260], '0xFF00FF00'],
    ['turned away', [640, 240], white], ['mirrored', [640, 340], '0xFFFFA500']];
  const seen = colours(image, points.map(([, point]) => point));
  expect('depth pixels', points.map(([what], i) => `${what} ${seen[i]}`),
    points.map(([what, , colour]) => `${what} ${colour}`));
  window.destroy();
}

// Transformed, filtered, hinted and paint-containing boxes are the
// containing blocks of their absolute and fixed descendants, which move
// with them; a plain box is none.
async function containedChecks() {
  const window = await openPage('contained.html');
  const contents = window.webContents;
  const rects = await contents.mainFrame.runScriptInWindow('rects()');
  expect('contained boxes', [['moved-abs', [160, 60, 40, 40]],
    ['moved-fixed', [320, 120, 30, 30]], ['filtered-abs', [260, 260, 40, 40]],
    ['hinted', [100, 350, 200, 100]], ['hinted-abs', [180, 380, 40, 40]],
    ['painted-fixed', [500, 50, 20, 20]]].map(([id, rect]) =>
    JSON.stringify(rects[id]) === JSON.stringify(rect) ? 'placed'
      : `${id} at ${rects[id]}`), Array(6).fill('placed'));
  expect('a plain box contains none', rects['plain-abs'][0], 10);
  const image = await contents.capturePage();
  expect('contained pixels', colours(image, [[165, 65], [345, 145],
    [295, 295], [185, 385], [505, 55]]), ['0xFFFF0000', '0xFF0000FF',
    '0xFF008000', '0xFF800080', '0xFFFFA500']);
  window.destroy();
}

// Form controls drawn in their boxes: field text centred on its line, a
// number's value, a dropdown's choice, native checkboxes, radios, ranges
// and progress bars, and none of it where the style removes the look.
async function controlChecks() {
  const window = await openPage('controls.html');
  const contents = window.webContents;
  const image = await contents.capturePage();
  const boxes = await contents.mainFrame.runScriptInWindow(`Object.fromEntries(
    [...document.querySelectorAll('[id]')].map((e) => {
      const r = e.getBoundingClientRect();
      return [e.id, [r.left, r.top, r.width, r.height].map(Math.round)];
    }))`);
  const channels = (x, y) => {
    const value = pixel(image, x, y);
    return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
  };
  const dark = (x, y) => channels(x, y).every((c) => c < 100);
  // The first and last rows with dark pixels inside the box's borders.
  const darkRows = ([left, top, width, height]) => {
    const rows = [];
    for (let y = top + 2; y < top + height - 2; y++) {
      for (let x = left + 2; x < left + width - 2; x++) {
        if (dark(x, y)) {
          rows.push(y);
          break;
        }
      }
    }
    return rows.length ? [rows[0], rows[rows.length - 1]] : null;
  };
  const centred = (box) => {
    const rows = darkRows(box);
    if (!rows) return 'nothing drawn';
    const middle = (rows[0] + rows[1]) / 2;
    return Math.abs(middle - (box[1] + box[3] / 2)) <= 2 ? 'centred'
      : `rows ${rows} in ${box}`;
  };
  const blue = (x, y) => {
    const [r, g, b] = channels(x, y);
    return b > 180 && r < 80;
  };
  const white = (x, y) => channels(x, y).every((c) => c > 240);
  expect('fields a line and their padding tall, or as styled',
    [boxes.text[3], boxes.tall[3], boxes.button[3]], [38, 60, 40]);
  expect('field texts centred', ['text', 'tall', 'number', 'select', 'button']
    .map((id) => centred(boxes[id])), Array(5).fill('centred'));
  const [cx, cy] = boxes.checked;
  const [ux, uy] = boxes.unchecked;
  expect('checkboxes', [blue(cx + 3, cy + 3), white(ux + 4, uy + 4),
    white(ux, uy + 8)], [true, true, false]);
  expect('no native look without appearance', ['plain', 'prefixed'].map((id) => {
    const [x, y, w, h] = boxes[id];
    return [[3, 3], [w / 2, h / 2], [0, h / 2]].every(([dx, dy]) =>
      white(x + dx, y + dy));
  }), [true, true]);
  const [rx, ry, rw, rh] = boxes.radio;
  expect('a checked radio', blue(rx + rw / 2, ry + rh / 2), true);
  const [gx, gy, gw, gh] = boxes.range;
  expect('a range at its end', [blue(gx + gw - 4, gy + gh / 2),
    blue(gx + 2, gy + gh / 2)], [true, true]);
  const [bx, by, bw, bh] = boxes.progress;
  expect('a half-filled progress bar', [blue(bx + bw / 4, by + bh / 2),
    blue(bx + bw * 3 / 4, by + bh / 2)], [true, false]);
  // Checkedness, not the attribute, is what shows.
  await contents.mainFrame.runScriptInWindow(`
    document.getElementById('checked').checked = false;
    document.getElementById('unchecked').checked = true;`);
  const after = await contents.capturePage();
  const afterBlue = (x, y) => {
    const value = pixel(after, x, y);
    return (value & 255) > 180 && ((value >> 16) & 255) < 80;
  };
  expect('checkboxes follow their checkedness',
    [afterBlue(cx + 3, cy + 3), afterBlue(ux + 3, uy + 3)], [false, true]);
  const area = darkRows(boxes.area);
  expect('text area text from the top, wrapped',
    area && area[0] - boxes.area[1] < 10 && area[1] - area[0] > 20, true);
  window.destroy();
}

// Filters on boxes' pixels, within a few levels of their channels.
async function filterChecks() {
  const window = await openPage('filters.html');
  const image = await window.webContents.capturePage();
  const near = (point, rgb, within) => {
    const value = pixel(image, ...point);
    const channels = [(value >> 16) & 255, (value >> 8) & 255, value & 255];
    return channels.every((c, i) => Math.abs(c - rgb[i]) <= within);
  };
  const kPoints = [
    ['grayscale', [10, 10], [54, 54, 54], 4],
    ['invert then brightness', [50, 10], [0, 128, 128], 4],
    ['drop shadow', [105, 10], [0, 0, 255], 4],
    ['blur past the box', [138, 10], [255, 176, 176], 45],
  ];
  for (const [name, point, rgb, within] of kPoints) {
    expect(name, near(point, rgb, within), true);
  }
  window.destroy();
}

// SVG documents as images, at their size or their viewBox's, an escaped
// '#' in a data URL kept as data.
async function svgImageChecks() {
  const window = await openPage('svg-image.html');
  const sizes = await window.webContents.mainFrame.runScriptInWindow(
    '[...document.images].map((i) => [i.naturalWidth, i.naturalHeight])');
  expect('svg image sizes', sizes, [[40, 40], [20, 10]]);
  const image = await window.webContents.capturePage();
  expect('svg images', colours(image, [[20, 20], [50, 30]]),
    ['0xFFFF0000', '0xFF0000FF']);
  window.destroy();
}

// Background images of sheets (a linked one's relative to it), inline
// styles and custom properties, from files, data: and object URLs, sized,
// placed, repeated and clipped, each within a few levels of its channels;
// a missing one paints nothing, a hidden box's is not asked for, and one
// that many boxes (or a box and an image) show loads once. The load event
// waits for them (the capture follows it).
async function backgroundChecks() {
  const window = await openPage('backgrounds.html');
  const image = await window.webContents.capturePage();
  const kRed = [255, 0, 0];
  const kBlue = [0, 0, 255];
  const kWhite = [255, 255, 255];
  const kPoints = [
    ['cover', [[10, 20], [70, 20]], [kRed, kBlue]],
    ['contain', [[110, 10], [135, 10], [110, 30]], [kRed, kBlue, kWhite]],
    ['sized tiles of a linked sheet', [[155, 5], [165, 5], [175, 5], [155, 15]],
      [kRed, kBlue, kRed, kRed]],
    ['placed at the corner', [[205, 5], [235, 35], [225, 35]],
      [kWhite, kBlue, kRed]],
    ['repeated across', [[255, 5], [275, 5], [255, 15]], [kRed, kRed, kWhite]],
    ['content box origin and clip', [[5, 55], [15, 65], [35, 65]],
      [kWhite, kRed, kWhite]],
    ['svg data URL', [[70, 70]], [kBlue]],
    ['png data URL', [[105, 55], [135, 55], [105, 85]], [kRed, kBlue, kWhite]],
    ['custom property', [[155, 55], [185, 55]], [kRed, kBlue]],
    ['missing image', [[220, 70]], [[0, 255, 0]]],
    ['inline style', [[255, 55], [285, 55]], [kRed, kBlue]],
  ];
  for (const [name, points, rgbs] of kPoints) {
    expect(name, points.map((point) => {
      const value = pixel(image, ...point);
      return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
    }).map((rgb, i) => rgb.every((c, j) => Math.abs(c - rgbs[i][j]) <= 8)),
    points.map(() => true));
  }
  expect('asked for', await window.webContents.mainFrame.runScriptInWindow(
    `performance.getEntriesByType('resource').map((e) => e.name)
      .filter((n) => n.endsWith('.png')).map((n) => n.split('/').pop()).sort()`),
  ['halves.png']);
  expect('an object URL image', await window.webContents.mainFrame
    .runScriptInWindow('addBlob()'), 4);
  expect('an object URL background and image', colours(
    await window.webContents.capturePage(), [[305, 5], [335, 5], [305, 25],
      [351, 1]]), ['0xFFFF0000', '0xFF0000FF', '0xFFFFFFFF', '0xFFFF0000']);
  window.destroy();
}

// Gradient tiles larger than the view are drawn where they show, as
// sharp as smaller ones: a stop's edge falls on its pixel.
async function largeTileChecks() {
  const window = await openPage('large-tiles.html');
  expect('tiles larger than the view', colours(
    await window.webContents.capturePage(),
    [[399, 25], [400, 25], [10, 60], [790, 90]]),
  ['0xFFFF0000', '0xFF0000FF', '0xFF0000FF', '0xFF0000FF']);
  window.destroy();
}

// Images that arrive after the first paint, from a slow loopback server:
// a box's background and an element's image show in the next capture, and
// the image's element is laid out at its size once it arrived.
async function lateImageChecks() {
  const server = http.createServer((request, response) => {
    const slow = request.url.startsWith('/slow/');
    const name = request.url.replace(/^\/(slow\/)?/, '').replace(/\?.*$/, '');
    setTimeout(() => {
      const file = path.join(__dirname, 'pages', path.basename(name));
      if (!fs.existsSync(file)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type':
        file.endsWith('.png') ? 'image/png' : 'text/html' });
      response.end(fs.readFileSync(file));
    }, slow ? 300 : 0);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const window = new WebPageWindow({ show: false, width: 800, height: 600,
    useContentSize: true });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(
      `http://127.0.0.1:${server.address().port}/late.html`, {});
  });
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  await run(`{
    const box = document.createElement('div');
    box.style.cssText =
      'left: 0; width: 40px; height: 40px; background: url(slow/halves.png) 0 0 / 40px 40px';
    const image = new Image();
    image.src = 'slow/halves.png?element';
    image.style.left = '50px';
    window.imageWidth = new Promise((resolve) => {
      image.onload = () => resolve(image.getBoundingClientRect().width);
    });
    document.body.append(box, image);
    // Laid out before it arrives: the same markup lays out anew after.
    image.getBoundingClientRect();
  }`);
  // The background is asked for by this paint and cannot be there yet.
  const before = await contents.capturePage();
  expect('before the images arrive', colours(before, [[5, 5], [51, 1]]),
    ['0xFFFFFFFF', '0xFFFFFFFF']);
  expect('an arrived image lays out at its size', await run('imageWidth'), 4);
  for (let i = 0; i < 500; i++) {
    if (await run(`performance.getEntriesByType('resource')
      .some((e) => e.name.endsWith('/slow/halves.png'))`)) break;
    await sleep(10);
  }
  expect('after they arrive', colours(await contents.capturePage(),
    [[5, 5], [51, 1]]), ['0xFFFF0000', '0xFFFF0000']);
  window.destroy();
  server.close();
}

async function imageChecks() {
  const window = await openPage('image.html');
  const image = await window.webContents.capturePage();
  expect('image fills its box', colours(image, [[0, 100], [39, 119], [40, 110],
    [20, 121]]), ['0xFF0000FF', '0xFF0000FF', '0xFFFFFFFF', '0xFFFFFFFF']);
  // Copying puts the image's own pixels on the clipboard; a point off it
  // leaves the clipboard as it was.
  const contents = window.webContents;
  const settled = () => contents.mainFrame.runScriptInWindow('0');
  clipboard.writeText('kept');
  contents.copyImageAt(100, 110);
  await settled();
  await sleep(50);
  expect('off the image', [clipboard.readText(), clipboard.readImage().isEmpty()],
    ['kept', true]);
  contents.copyImageAt(20, 110);
  let copied = clipboard.readImage();
  for (let i = 0; i < 200 && copied.isEmpty(); i++) {
    await sleep(10);
    copied = clipboard.readImage();
  }
  expect('copied image', [copied.getSize(), colours(copied, [[0, 0], [3, 3]])],
    [{ width: 4, height: 4 }, ['0xFF0000FF', '0xFF0000FF']]);
  window.destroy();
}

// Images and canvases in a line of text are boxes of their own size.
async function inlineChecks() {
  const window = await openPage('inline.html');
  const points = await window.webContents.mainFrame.runScriptInWindow('centres()');
  const image = await window.webContents.capturePage();
  expect('inline image and canvas show', colours(image, points),
    ['0xFF0000FF', '0xFFFF0000']);
  window.destroy();
}

async function timerChecks() {
  const window = await openPage('timer.html');
  const contents = window.webContents;
  const before = await contents.capturePage();
  expect('before the timer', colours(before, [[5, 5]]), ['0xFFFF0000']);
  await contents.mainFrame.runScriptInWindow('startTimer()');
  for (let i = 0; i < 200; i++) {
    if (await contents.mainFrame.runScriptInWindow('!!window.changed')) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const after = await contents.capturePage();
  expect('after the timer', colours(after, [[5, 5]]), ['0xFF0000FF']);
  window.destroy();
}

async function inputChecks() {
  const window = await openPage('input.html');
  const contents = window.webContents;
  const send = (event) => contents.sendInputEvent(event);
  const logOf = () => contents.mainFrame.runScriptInWindow('window.log');
  send({ type: 'mouseDown', x: 60, y: 35, button: 'left', clickCount: 1 });
  send({ type: 'mouseUp', x: 60, y: 35, button: 'left', clickCount: 1 });
  // A press and a release on different elements is no click.
  send({ type: 'mouseDown', x: 60, y: 35, button: 'left', clickCount: 1 });
  send({ type: 'mouseUp', x: 300, y: 300, button: 'left', clickCount: 1 });
  send({ type: 'keyDown', keyCode: 'A' });
  send({ type: 'mouseDown', x: 30, y: 110, button: 'left', clickCount: 1 });
  send({ type: 'mouseUp', x: 30, y: 110, button: 'left', clickCount: 1 });
  send({ type: 'char', keyCode: 'a' });
  send({ type: 'char', keyCode: 'b' });
  expect('input reaches the page', await logOf(),
    ['click 60,35', 'keydown a', 'input a', 'input ab']);
  // The key-down went to the widget as a raw key-down.
  expect('forwarded types', forwarded(contents),
    ['0', '1', '0', '1', '7', '0', '1', '10', '10']);
  let thrown = null;
  try {
    send({ type: 'noSuchEvent' });
  } catch (error) {
    thrown = error.message;
  }
  expect('unknown type', [thrown, await logOf(), forwarded(contents).length],
    ['Invalid event object', ['click 60,35', 'keydown a', 'input a',
      'input ab'], 9]);
  window.destroy();
}

async function scrollChecks() {
  const window = await openPage('scroll.html');
  const contents = window.webContents;
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  expect('scrolled by script', await run(`scrollTo(0, 100);
    [scrollY, document.getElementById('last').getBoundingClientRect().top,
     log]`), [100, 1900, ['scroll 100']]);
  contents.sendInputEvent({ type: 'mouseWheel', x: 10, y: 10, deltaX: 0,
    deltaY: -120 });
  expect('scrolled by the wheel', await run('[scrollY, log]'),
    [220, ['scroll 100', 'wheel 120', 'scroll 220']]);
  // The turn, awaited, then its end: no deltas, not awaited, a phase of
  // our making.
  expect('the wheel reaches the widget twice', forwarded(contents),
    ['6 1 blocking device 0 -120', '6 8 nonblocking synthetic 0 0']);
  contents.scrollToBottom();
  expect('at the bottom', await run('scrollY'), 1450);
  const bottom = await contents.capturePage();
  expect('the last line shows', colours(bottom, [[10, 599], [10, 550],
    [10, 549]]), ['0xFFFF0000', '0xFFFF0000', '0xFFFFFFFF']);
  contents.scrollToTop();
  expect('at the top', await run('scrollY'), 0);
  window.destroy();
}

// A fixed bar over a body with top padding sits on the viewport, as its
// painting shows it, at the top and scrolled: its boxes, hits and pixels.
async function fixedChecks() {
  const window = await openPage('fixed.html');
  const contents = window.webContents;
  const read = () => contents.mainFrame.runScriptInWindow(`(() => {
    const top = (id) => document.getElementById(id).getBoundingClientRect().top;
    const hit = (x, y) => (document.elementFromPoint(x, y) || {}).id;
    return [scrollY, top('bar'), top('mark'), hit(20, 16), hit(400, 4),
      hit(400, 40)];
  })()`);
  const painted = async () => colours(await contents.capturePage(),
    [[400, 4], [20, 16], [20, 6], [400, 40]]);
  const blue = '0xFF0000FF';
  const red = '0xFFFF0000';
  const white = '0xFFFFFFFF';
  expect('fixed bar at the top', [await read(), await painted()],
    [[0, 0, 8, 'mark', 'bar', 'tall'], [blue, red, blue, white]]);
  await contents.mainFrame.runScriptInWindow('scrollTo(0, 500)');
  expect('fixed bar scrolled', [await read(), await painted()],
    [[500, 0, 8, 'mark', 'bar', 'tall'], [blue, red, blue, white]]);
  window.destroy();
}

async function dragRegionChecks() {
  const window = new WebPageWindow({ width: 300, height: 200 });
  await load(window.webContents, 'drag.html');
  // The bar drags its window; its button is excluded from dragging.
  expect('styled drag region', [[100, 10], [10, 10], [100, 50]].map(
    ([x, y]) => windowControls.hitTest(window, x, y)), [2, 0, 0]);
  window.destroy();
}

async function rendererGoneChecks() {
  const window = await openPage('box.html');
  const contents = window.webContents;
  // A page whose renderer ends before answering gives an empty image.
  const busy = contents.mainFrame.runScriptInWindow(
    'for (const end = Date.now() + 2000; Date.now() < end;) {}');
  busy.catch(() => {});
  const capture = contents.capturePage();
  process.kill(contents.getOSProcessId(), 'SIGKILL');
  expect('renderer gone', (await capture).isEmpty(), true);
  window.destroy();
}

// A box of the runtime's smoothed corners against the same box with plain
// ones: the corners differ, the middle of the edges does not.
async function cornerChecks() {
  const window = await openPage('corners.html');
  const image = await window.webContents.capturePage();
  let differing = 0;
  for (let y = 0; y < 40; y++) {
    for (let x = 0; x < 40; x++) {
      if (pixel(image, x, y) !== pixel(image, 200 + x, y)) differing++;
    }
  }
  expect('smoothed corners differ', differing > 10, true);
  expect('edges alike', colours(image, [[50, 1], [250, 1], [1, 50], [201, 50]]),
    ['0xFF000000', '0xFF000000', '0xFF000000', '0xFF000000']);
  // Radii too large for the box make a pill; a rounded border follows its
  // corners outside and in.
  expect('pill', colours(image, [[1, 121], [40, 140], [2, 140], [78, 140]]),
    ['0xFFFFFFFF', '0xFF000000', '0xFF000000', '0xFF000000']);
  expect('rounded border', colours(image, [[1, 201], [30, 201], [30, 230], [5, 205]]),
    ['0xFFFFFFFF', '0xFF0000FF', '0xFFFFFFFF', '0xFF0000FF']);
  window.destroy();
}

// What utility-class sheets write: a sticky bar stays in the flow, held
// its inset below the view's top; gradients blended in another
// colour space (the direction and the space apart, also through var());
// a line clamp's box keeps its sizes; an accent colour in another space;
// decoration lines set alone; a layered rule's overflow; a table's
// minimum width; backgrounds clipped to text; gradients' colour hints,
// stops in other lengths and past the ends; every background layer of
// each kind of box; the top layer; a pill's radius past any box.
async function utilityChecks() {
  const window = await openPage('utilities.html');
  const contents = window.webContents;
  const image = await contents.capturePage();
  const boxes = await contents.mainFrame.runScriptInWindow(`Object.fromEntries(
    [...document.querySelectorAll('[id]')].map((e) => {
      const r = e.getBoundingClientRect();
      return [e.id, [r.left, r.top, r.width, r.height].map(Math.round)];
    }))`);
  const redIn = ([left, top, width, height]) => {
    let count = 0;
    for (let y = top; y < top + height; y++) {
      for (let x = left; x < left + width; x++) {
        const value = pixel(image, x, y);
        if (((value >> 16) & 255) > 200 && ((value >> 8) & 255) < 80) count++;
      }
    }
    return count;
  };
  expect('an underline set as its line alone',
    redIn(boxes.lined) - redIn(boxes.unlined) > boxes.lined[2] / 2, true);
  expect('a table at least as wide as its room', boxes.wide[2], 300);
  // A layered rule's `overflow` comes back as its two halves.
  const [cutX, cutY, , cutHeight] = boxes.cut;
  expect('a layered rule clips its box',
    [redIn(boxes.cut) > 0, redIn([cutX + 52, cutY, 100, cutHeight])], [true, 0]);
  const near = (point, rgb, within = 6) => {
    const value = pixel(image, ...point);
    const channels = [(value >> 16) & 255, (value >> 8) & 255, value & 255];
    return channels.every((c, i) => Math.abs(c - rgb[i]) <= within);
  };
  const kPoints = [
    // Held 40 px below the view's top, as far as its inset says.
    ['sticky bar spans the row', [790, 50], [0, 0, 255]],
    ['sticky bar between its items', [400, 50], [238, 238, 238]],
    ['oklab blend starts red', [1, 35], [255, 0, 0]],
    // Half way in oklab, not sRGB's (128, 0, 128).
    ['oklab blend half way', [400, 35], [140, 83, 162]],
    ['radial centre', [20, 70], [255, 0, 0], 16],
    ['radial corner', [1, 51], [0, 0, 255], 40],
    ['line clamp width', [99, 90], [0, 255, 0]],
    ['past the line clamp', [101, 90], [255, 255, 255]],
    ['an oklch accent', [boxes.accent[0] + 3, boxes.accent[1] + 3], [255, 0, 0], 40],
    // Every background layer at its own size and place, the colour under.
    ['top layer at its place', [10, 160], [255, 0, 0]],
    ['colour under the layers', [30, 160], [0, 255, 0]],
    ['second layer at its place', [50, 160], [0, 0, 255]],
    ['a one-entry size list repeats', [105, 155], [255, 0, 0]],
    ['the position list places the second', [135, 185], [0, 0, 255]],
    ['between the sized layers', [120, 170], [255, 255, 255]],
    ['conic first quarter', [230, 160], [255, 0, 0]],
    ['conic second quarter', [230, 180], [0, 0, 255]],
    ['conic third quarter', [210, 180], [0, 255, 0]],
    ['conic last quarter', [210, 160], [255, 255, 0]],
    ['conic about a corner, first stop', [305, 155], [255, 0, 0]],
    ['conic about a corner, second stop', [335, 185], [0, 0, 255]],
    // Half way round, a hint at a quarter bends the blend past its middle.
    ['conic colour hint', [380, 185], [180, 180, 180], 10],
    ['a dash from the corner', [422, 152], [255, 0, 0]],
    ['a gap between dashes', [430, 152], [255, 255, 255]],
    ['the next dash', [435, 152], [255, 0, 0]],
    ['overflow-x hidden clips across', [490, 230], [255, 255, 255]],
    ['overflow-x hidden clips down too', [460, 270], [255, 255, 255]],
    ['overflow-x clip clips across', [590, 230], [255, 255, 255]],
    ['overflow-x clip leaves down', [560, 270], [255, 0, 0]],
    // A gradient's stops in pixels, in tiles of its size.
    ['a ruled tile\'s line', [201, 305], [0, 0, 0]],
    ['a ruled tile past its line', [206, 305], [255, 255, 255]],
    ['the next tile\'s line', [211, 305], [0, 0, 0]],
    // A colour hint at a fifth: half mixed there.
    ['a hint bends a line\'s blend', [80, 455], [128, 128, 128]],
    ['a stop in em', [95, 475], [255, 0, 0]],
    ['past a stop in em', [105, 475], [0, 0, 255]],
    ['a stop through calc()', [145, 495], [255, 0, 0]],
    ['past a stop through calc()', [155, 495], [0, 0, 255]],
    // Stops past the ends stay where they are: the line shows their middle.
    ['stops past the start', [1, 515], [170, 0, 85]],
    ['stops past the ends, half way', [200, 515], [128, 0, 128]],
    // A radius past any box's size rounds its ends whole.
    ['a pill\'s corner', [301, 301], [255, 255, 255]],
    ['a pill\'s middle', [320, 310], [255, 0, 0]],
    ['a pill\'s end', [302, 310], [255, 0, 0]],
  ];
  for (const [name, point, rgb, within] of kPoints) {
    expect(name, near(point, rgb, within), true);
  }
  // Runs of red along a row of a box's top border: dashes and dots on
  // rounded boxes too.
  const runs = (y, from, to) => {
    let count = 0;
    for (let x = from, red = false; x < to; x++) {
      const now = near([x, y], [255, 0, 0], 60);
      if (now && !red) count++;
      red = now;
    }
    return count;
  };
  expect('dashes and dots along straight and rounded sides',
    [runs(152, 420, 528) >= 8, runs(152, 556, 624) >= 4,
      runs(152, 676, 744) >= 6], [true, true, true]);
  const [clampX, clampY] = boxes.clamped;
  const [plainX] = boxes.unclamped;
  expect('a line clamp shows its lines, the last with an ellipsis',
    [boxes.clamped[3], boxes.unclamped[3],
      redIn([clampX + 40, clampY + 20, 60, 20]) > 0,
      redIn([plainX + 40, clampY + 20, 60, 20]),
      redIn([clampX, clampY + 40, 100, 20])], [40, 60, true, 0, 0]);
  expect('a ::placeholder rule colours the placeholder',
    redIn(boxes.hint) > 20, true);
  // A background clipped to the text shows as the same text in red does.
  const inked = redIn(boxes.inked);
  expect('backgrounds through the glyphs only', [boxes.clipped, boxes.filled]
    .map((box) => Math.abs(redIn(box) - inked) < inked / 10), [true, true]);

  // Every layer of the body's (which the root paints), a cell's, a row's
  // (over its cell), an image's and an inline box's background: red at
  // the left, blue at the right, green between.
  await load(contents, 'layers.html');
  const layered = await contents.capturePage();
  const at = await contents.mainFrame.runScriptInWindow(`Object.fromEntries(
    ['cell', 'row-cell', 'image', 'inline'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [id, [r.left, r.right, r.top + 3].map(Math.round)];
    }))`);
  const kLayered = [['body', [0, 60, 10]], ...Object.entries(at)];
  const rgbAt = (x, y) => {
    const value = pixel(layered, x, y);
    return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
  };
  expect('every layer of each kind of box', kLayered.map(([name, [left,
    right, y]]) => [name, rgbAt(left + 2, y), rgbAt((left + right) >> 1, y),
    rgbAt(right - 3, y)]), kLayered.map(([name]) => [name, [255, 0, 0],
    [0, 255, 0], [0, 0, 255]]));

  // The top layer over a positioned box: a modal dialog in the middle of
  // the view over its backdrop (the default one, then a rule's), a
  // popover in the middle with none.
  await load(contents, 'top-layer.html');
  const kTopLayerSteps = [
    ['a modal dialog', 'modal.showModal()', 'modal',
      [[10, 10, [0, 230, 0]], [10, 400, [230, 230, 230]],
        [400, 290, [255, 255, 255]]]],
    ['a ::backdrop rule', `modal.close();
      document.head.insertAdjacentHTML('beforeend',
        '<style>dialog::backdrop { background: rgba(255, 0, 0, 0.5) }</style>');
      modal.showModal()`, 'modal', [[10, 400, [255, 128, 128]]]],
    ['a popover', 'modal.close(); menu.showPopover()', 'menu',
      [[10, 400, [255, 255, 255]], [400, 290, [255, 255, 255]]]],
  ];
  for (const [name, script, id, points] of kTopLayerSteps) {
    const rect = await contents.mainFrame.runScriptInWindow(`(() => {
      ${script};
      const r = document.getElementById('${id}').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map(Math.round);
    })()`);
    const [left, top, width, height] = rect;
    const centred = Math.abs(left * 2 + width - 800) <= 1 &&
      Math.abs(top * 2 + height - 600) <= 1;
    // The paint follows the script: the colours are awaited.
    let shown = null;
    for (let tries = 0; tries < 50; tries++) {
      const image = await contents.capturePage();
      const near = ([x, y, rgb]) => {
        const value = pixel(image, x, y);
        return [(value >> 16) & 255, (value >> 8) & 255, value & 255]
          .every((c, i) => Math.abs(c - rgb[i]) <= 3);
      };
      shown = points.map(near);
      if (shown.every(Boolean)) break;
      await sleep(20);
    }
    expect(name, [centred, shown], [true, points.map(() => true)]);
  }
  window.destroy();
}

// A sticky bar stays at the top of the view as the page scrolls, over the
// content scrolled under it, and a sticky label at the top of its
// scrolled box; both go back where the flow puts them.
async function stickyChecks() {
  const window = await openPage('sticky.html');
  const contents = window.webContents;
  const run = (script) => contents.mainFrame.runScriptInWindow(script);
  const kBlue = '0xFF0000FF';
  const kRed = '0xFFFF0000';
  const kGreen = '0xFF00FF00';
  const kWhite = '0xFFFFFFFF';
  const shown = async (script, points) => {
    await run(script);
    return colours(await contents.capturePage(), points);
  };
  // The scroller's top is at 440 in the page.
  expect('sticky before a scroll', await shown('scrollTo(0, 0)',
    [[10, 10], [10, 50], [10, 500]]), [kBlue, kRed, kGreen]);
  expect('sticky bar over the page', await shown('scrollTo(0, 200)',
    [[10, 10], [10, 39], [10, 41]]), [kBlue, kBlue, kRed]);
  expect('sticky label in a scrolled box', await shown(`scrollTo(0, 400);
    document.getElementById('scroller').scrollTop = 100`,
  [[10, 41], [10, 59], [10, 61], [10, 5]]), [kGreen, kGreen, kWhite, kBlue]);
  expect('sticky boxes back in the flow', await shown(`scrollTo(0, 0);
    document.getElementById('scroller').scrollTop = 0`,
  [[10, 10], [10, 489], [10, 491], [10, 509]]),
  [kBlue, kWhite, kGreen, kGreen]);
  window.destroy();
}

// The page has the focus only while its window is the active one; a
// background page has no window to ask.
async function focusChecks() {
  const window = new WebPageWindow({ width: 300, height: 200 });
  const contents = window.webContents;
  await load(contents, 'box.html');
  window.focus();
  const active = [window.isFocused(), contents.isFocused()];
  window.blur();
  contents.focus();
  const inactive = [window.isFocused(), contents.isFocused()];
  window.focus();
  expect('focused with its window', [active, inactive, contents.isFocused()],
    [[true, true], [false, false], true]);
  window.destroy();
  const background = new WebContents({});
  await load(background, 'box.html');
  const before = background.isFocused();
  background.focus();
  expect('a background page', [before, background.isFocused()],
    [false, true]);
  background.destroy();
}

async function withoutFrameChecks() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  let rejected = null;
  try {
    await window.webContents.capturePage();
  } catch (error) {
    rejected = error.message.length;
  }
  expect('before the first frame', rejected, 49);
  window.destroy();
}

// Three parts, which the tests run apart (PIXEL_CHECKS names one); all
// without it.
const halves = {
  layout: [boxChecks, sheetChecks, flexChecks, resetChecks, sizingChecks,
    variableChecks, effectChecks, transformChecks, placeholderChecks,
    containedChecks, depthChecks, modalChecks],
  utilities: [controlChecks, filterChecks, mathChecks, utilityChecks,
    listBoxChecks, dateFieldChecks],
  images: [svgImageChecks, backgroundChecks, largeTileChecks, lateImageChecks,
    imageChecks,
    inlineChecks, timerChecks, inputChecks, scrollChecks, fixedChecks,
    dragRegionChecks,
    rendererGoneChecks, cornerChecks, focusChecks, withoutFrameChecks,
    stickyChecks],
};

app.whenReady().then(async () => {
  const half = halves[process.env.PIXEL_CHECKS];
  for (const checks of half ?? Object.values(halves).flat()) {
    try {
      await checks();
    } catch (error) {
      failures.push(`${checks.name}: ${error.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (!failures.length) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
});
