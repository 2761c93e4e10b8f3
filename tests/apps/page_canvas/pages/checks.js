// The 2D context's drawing, read back with getImageData at chosen points,
// and its values and errors. `canvasChecks()` answers the failures.
const other = new URLSearchParams(location.search).get('other');
// Another origin's image, one whose response names this page's origin
// with credentials, and one naming it without.
for (const [id, query, left] of [['foreign', '', 160],
  ['allowed', '?allow', 210], ['uncredentialed', '?allow=origin-only', 260]]) {
  const image = document.createElement('img');
  image.id = id;
  image.src = `${other}/halves.png${query}`;
  image.style.left = `${left}px`;
  document.body.appendChild(image);
}
{
  const shown = document.getElementById('shown').getContext('2d');
  shown.fillStyle = 'red';
  shown.fillRect(0, 0, 50, 50);
  shown.fillStyle = 'blue';
  shown.fillRect(50, 0, 50, 50);
}

const R = [255, 0, 0, 255];
const B = [0, 0, 255, 255];
const T = [0, 0, 0, 0];
const W = [255, 255, 255, 255];
const $ = (id) => document.getElementById(id);
const canvas = (w = 100, h = 100) => {
  const made = document.createElement('canvas');
  made.width = w;
  made.height = h;
  return made;
};
// A 2 x 2 checker: red where x + y is even.
const checker = () => {
  const made = canvas(2, 2);
  const c = made.getContext('2d');
  c.fillStyle = 'red';
  c.fillRect(0, 0, 2, 2);
  c.fillStyle = 'blue';
  c.fillRect(1, 0, 1, 1);
  c.fillRect(0, 1, 1, 1);
  return made;
};
const halves = (c, op) => {
  c.fillStyle = 'red';
  c.fillRect(0, 0, 50, 10);
  c.globalCompositeOperation = op;
  c.fillStyle = 'blue';
  c.fillRect(25, 0, 50, 10);
};
const line = (c, cap) => {
  c.lineWidth = 10;
  c.strokeStyle = 'red';
  c.lineCap = cap;
  c.moveTo(20, 10);
  c.lineTo(40, 10);
  c.stroke();
};
const corner = (c, join, limit = 10) => {
  c.lineWidth = 10;
  c.strokeStyle = 'red';
  c.lineJoin = join;
  c.miterLimit = limit;
  c.moveTo(10, 40);
  c.lineTo(50, 40);
  c.lineTo(50, 80);
  c.stroke();
};
const gradient = (c, make) => {
  const g = make(c);
  g.addColorStop(0, 'red');
  g.addColorStop(1, 'blue');
  c.fillStyle = g;
  c.fillRect(0, 0, 100, 100);
};
const pattern = (c, repetition, transform) => {
  const p = c.createPattern(checker(), repetition);
  if (transform) p.setTransform(transform);
  c.fillStyle = p;
  c.fillRect(0, 0, 10, 10);
};
const smoothOff = (c) => { c.imageSmoothingEnabled = false; };

// [name, draw, [[x, y, rgba]...], tolerance]
const kPixels = [
  ['linear gradient', (c) => gradient(c, (k) => k.createLinearGradient(0, 0, 100, 0)),
    [[0, 5, [254, 0, 1, 255]], [50, 5, [127, 0, 128, 255]], [99, 5, [1, 0, 254, 255]]], 3],
  ['radial gradient', (c) => gradient(c, (k) => k.createRadialGradient(50, 50, 0, 50, 50, 50)),
    [[50, 50, [252, 0, 3, 255]], [50, 95, [23, 0, 232, 255]], [0, 0, B]], 3],
  ['conic gradient', (c) => gradient(c, (k) => k.createConicGradient(0, 50, 50)),
    [[90, 50, R], [50, 90, [192, 0, 63, 255]], [10, 50, [128, 0, 127, 255]]], 3],
  ['gradient with alpha', (c) => {
    c.globalAlpha = 0.5;
    gradient(c, (k) => k.createLinearGradient(0, 0, 100, 0));
  }, [[0, 5, [254, 0, 1, 128]], [99, 5, [1, 0, 254, 128]]], 3],
  ['gradients between equal points paint nothing', (c) => {
    gradient(c, (k) => k.createLinearGradient(5, 5, 5, 5));
    gradient(c, (k) => k.createRadialGradient(5, 5, 5, 5, 5, 5));
  }, [[5, 5, T], [50, 50, T]], 0],
  ['pattern repeat', (c) => pattern(c, 'repeat'),
    [[0, 0, R], [1, 0, B], [2, 0, R], [3, 1, R], [9, 9, R], [10, 10, T]], 0],
  ['pattern no-repeat', (c) => pattern(c, 'no-repeat'),
    [[1, 1, R], [3, 0, T], [0, 3, T]], 0],
  ['pattern repeat-x', (c) => pattern(c, 'repeat-x'),
    [[4, 0, R], [5, 1, R], [0, 2, T]], 0],
  ['pattern repeat-y', (c) => pattern(c, 'repeat-y'),
    [[0, 4, R], [1, 5, R], [2, 0, T]], 0],
  ['pattern transform', (c) => { smoothOff(c); pattern(c, 'repeat', { a: 2, d: 2 }); },
    [[0, 0, R], [1, 0, R], [2, 0, B], [2, 2, R]], 0],
  ['pattern with alpha', (c) => { c.globalAlpha = 0.5; pattern(c, 'repeat'); },
    [[0, 0, [255, 0, 0, 128]]], 1],
  ['hard shadow', (c) => {
    c.shadowColor = 'blue';
    c.shadowOffsetX = 40;
    c.fillStyle = 'red';
    c.fillRect(10, 10, 20, 20);
  }, [[20, 20, R], [60, 20, B], [45, 20, T], [35, 20, T]], 0],
  ['blurred shadow', (c) => {
    c.shadowColor = 'blue';
    c.shadowOffsetY = 40;
    c.shadowBlur = 8;
    c.fillStyle = 'red';
    c.fillRect(10, 10, 20, 20);
  }, [[20, 20, R], [20, 60, [0, 0, 255, 250]], [20, 95, T], [60, 60, T]], 8],
  ['shadow of an off-canvas shape', (c) => {
    c.shadowColor = 'blue';
    c.shadowOffsetX = 50;
    c.fillRect(-40, 0, 30, 10);
  }, [[5, 5, T], [25, 5, B], [45, 5, T]], 0],
  ['transparent shadow colour casts none', (c) => {
    c.shadowOffsetX = 40;
    c.fillRect(10, 10, 20, 20);
  }, [[60, 20, T]], 0],
  ['dashes', (c) => {
    c.strokeStyle = 'red';
    c.lineWidth = 4;
    c.setLineDash([10, 10]);
    c.moveTo(0, 5);
    c.lineTo(100, 5);
    c.stroke();
  }, [[5, 5, R], [15, 5, T], [25, 5, R]], 0],
  ['dash offset', (c) => {
    c.strokeStyle = 'red';
    c.lineWidth = 4;
    c.setLineDash([10, 10]);
    c.lineDashOffset = 10;
    c.moveTo(0, 5);
    c.lineTo(100, 5);
    c.stroke();
  }, [[5, 5, T], [15, 5, R]], 0],
  ['butt cap', (c) => line(c, 'butt'), [[17, 10, T], [30, 10, R]], 0],
  ['square cap', (c) => line(c, 'square'), [[17, 10, R], [42, 10, R], [46, 10, T]], 0],
  ['round cap', (c) => line(c, 'round'), [[16, 10, R], [15, 6, T]], 0],
  ['miter join', (c) => corner(c, 'miter'), [[54, 36, R]], 0],
  ['bevel join', (c) => corner(c, 'bevel'), [[54, 36, T], [52, 38, R]], 0],
  ['round join', (c) => corner(c, 'round'), [[54, 36, T], [53, 38, R]], 0],
  ['miter past its limit bevels', (c) => corner(c, 'miter', 1), [[54, 36, T]], 0],
  ['source-in', (c) => halves(c, 'source-in'), [[10, 5, T], [40, 5, B], [60, 5, T]], 0],
  ['source-out', (c) => halves(c, 'source-out'), [[10, 5, T], [40, 5, T], [60, 5, B]], 0],
  ['source-atop', (c) => halves(c, 'source-atop'), [[10, 5, R], [40, 5, B], [60, 5, T]], 0],
  ['destination-over', (c) => halves(c, 'destination-over'), [[40, 5, R], [60, 5, B]], 0],
  ['destination-in', (c) => halves(c, 'destination-in'), [[10, 5, T], [40, 5, R], [60, 5, T]], 0],
  ['destination-out', (c) => halves(c, 'destination-out'), [[10, 5, R], [40, 5, T]], 0],
  ['destination-atop', (c) => halves(c, 'destination-atop'), [[10, 5, T], [40, 5, R], [60, 5, B]], 0],
  ['xor', (c) => halves(c, 'xor'), [[10, 5, R], [40, 5, T], [60, 5, B]], 0],
  ['copy', (c) => halves(c, 'copy'), [[10, 5, T], [40, 5, B]], 0],
  ['lighter', (c) => halves(c, 'lighter'), [[40, 5, [255, 0, 255, 255]]], 0],
  ['screen', (c) => halves(c, 'screen'), [[40, 5, [255, 0, 255, 255]]], 0],
  ['multiply', (c) => {
    c.fillStyle = 'rgb(255, 128, 0)';
    c.fillRect(0, 0, 10, 10);
    c.globalCompositeOperation = 'multiply';
    c.fillStyle = 'rgb(128, 255, 255)';
    c.fillRect(0, 0, 10, 10);
  }, [[5, 5, [128, 128, 0, 255]]], 1],
  ['difference', (c) => {
    c.fillStyle = 'white';
    c.fillRect(0, 0, 10, 10);
    c.globalCompositeOperation = 'difference';
    c.fillStyle = 'red';
    c.fillRect(0, 0, 10, 10);
  }, [[5, 5, [0, 255, 255, 255]]], 0],
  ['darken and lighten', (c) => {
    c.fillStyle = 'rgb(100, 200, 50)';
    c.fillRect(0, 0, 20, 10);
    c.globalCompositeOperation = 'darken';
    c.fillStyle = 'rgb(150, 100, 50)';
    c.fillRect(0, 0, 10, 10);
    c.globalCompositeOperation = 'lighten';
    c.fillRect(10, 0, 10, 10);
  }, [[5, 5, [100, 100, 50, 255]], [15, 5, [150, 200, 50, 255]]], 1],
  ['global alpha', (c) => {
    c.globalAlpha = 0.5;
    c.fillStyle = 'red';
    c.fillRect(0, 0, 10, 10);
    c.fillStyle = 'white';
    c.globalAlpha = 1;
    c.fillRect(10, 0, 10, 10);
    c.globalAlpha = 0.5;
    c.fillStyle = 'red';
    c.fillRect(10, 0, 10, 10);
  }, [[5, 5, [255, 0, 0, 128]], [15, 5, [255, 128, 128, 255]]], 1],
  ['alpha with a composite operation', (c) => {
    c.fillStyle = 'red';
    c.fillRect(0, 0, 10, 10);
    c.globalAlpha = 0.5;
    c.globalCompositeOperation = 'copy';
    c.fillStyle = 'blue';
    c.fillRect(0, 0, 5, 10);
  }, [[2, 5, [0, 0, 255, 128]], [7, 5, T]], 1],
  ['png image, three arguments', (c) => c.drawImage($('png'), 0, 0),
    [[0, 0, R], [3, 3, B], [4, 0, T]], 0],
  ['png image, five arguments', (c) => { smoothOff(c); c.drawImage($('png'), 0, 0, 40, 40); },
    [[19, 20, R], [20, 20, B], [39, 39, B], [40, 40, T]], 0],
  ['png image, nine arguments', (c) => c.drawImage($('png'), 2, 0, 2, 4, 0, 0, 20, 20),
    [[0, 0, B], [19, 19, B], [20, 0, T]], 0],
  ['a source rectangle past the image', (c) => {
    smoothOff(c);
    c.drawImage($('png'), 2, 0, 4, 4, 0, 0, 40, 40);
  }, [[10, 10, B], [19, 19, B], [21, 10, T]], 0],
  ['gif image', (c) => { smoothOff(c); c.drawImage($('gif'), 0, 0, 40, 40); },
    [[5, 5, R], [35, 5, B], [5, 35, T]], 0],
  ['webp image', (c) => { smoothOff(c); c.drawImage($('webp'), 0, 0, 40, 40); },
    [[5, 5, R], [35, 5, B]], 0],
  ['canvas image under a transform', (c) => {
    smoothOff(c);
    c.translate(50, 0);
    c.drawImage(checker(), 0, 0, 20, 20);
  }, [[55, 5, R], [65, 5, B], [55, 15, B], [5, 5, T]], 0],
  ['smoothing blends scaled pixels', (c) => c.drawImage(checker(), 0, 0, 20, 20),
    [[10, 5, [128, 0, 127, 255]]], 40],
  ['an image not yet loaded draws nothing', (c) => c.drawImage(new Image(), 0, 0),
    [[0, 0, T]], 0],
  ['blur filter', (c) => {
    c.filter = 'blur(4px)';
    c.fillStyle = 'red';
    c.fillRect(20, 20, 40, 40);
  }, [[40, 40, R], [20, 40, [255, 0, 0, 128]], [5, 40, T], [75, 40, T]], 12],
  ['round rectangle', (c) => {
    c.fillStyle = 'red';
    c.roundRect(0, 0, 50, 50, [20, 0]);
    c.fill();
  }, [[1, 1, T], [25, 25, R], [48, 1, R], [48, 48, T], [1, 48, R]], 0],
  ['ellipse', (c) => {
    c.fillStyle = 'red';
    c.ellipse(50, 50, 40, 20, 0, 0, 2 * Math.PI);
    c.fill();
  }, [[50, 50, R], [50, 25, T], [85, 50, R], [92, 50, T]], 0],
  ['even-odd fill', (c) => {
    c.fillStyle = 'red';
    c.rect(0, 0, 60, 60);
    c.rect(20, 20, 20, 20);
    c.fill('evenodd');
  }, [[10, 10, R], [30, 30, T]], 0],
  ['even-odd clip', (c) => {
    c.rect(0, 0, 60, 60);
    c.rect(20, 20, 20, 20);
    c.clip('evenodd');
    c.fillStyle = 'red';
    c.fillRect(0, 0, 100, 100);
  }, [[10, 10, R], [30, 30, T], [70, 70, T]], 0],
];

function pixelFailures() {
  const failures = [];
  for (const [name, draw, points, tolerance] of kPixels) {
    const c = canvas().getContext('2d');
    try {
      draw(c);
    } catch (error) {
      failures.push(`${name}: threw ${error}`);
      continue;
    }
    for (const [x, y, expected] of points) {
      const actual = [...c.getImageData(x, y, 1, 1).data];
      if (actual.some((v, i) => Math.abs(v - expected[i]) > tolerance)) {
        failures.push(`${name} at ${x},${y}: ${actual}, expected ${expected}`);
      }
    }
  }
  return failures;
}

const errorName = (run) => {
  try {
    run();
    return 'none';
  } catch (error) {
    return error.name;
  }
};
const tainted = (draw) => {
  const made = canvas(10, 10);
  const c = made.getContext('2d');
  draw(c);
  return [errorName(() => c.getImageData(0, 0, 1, 1)),
    errorName(() => made.toDataURL()), errorName(() => made.toBlob(() => {}))];
};
const kClean = ['none', 'none', 'none'];
const kTainted = ['SecurityError', 'SecurityError', 'SecurityError'];

// [name, () => actual, expected]
const kValues = [
  ['errors', () => {
    const c = canvas().getContext('2d');
    const g = c.createLinearGradient(0, 0, 1, 0);
    const closed = new OffscreenCanvas(1, 1);
    return [
      errorName(() => g.addColorStop(1.5, 'red')),
      errorName(() => g.addColorStop(0, 'nope')),
      errorName(() => g.addColorStop(NaN, 'red')),
      errorName(() => c.createLinearGradient(0, 0, Infinity, 0)),
      errorName(() => c.createRadialGradient(0, 0, -1, 0, 0, 1)),
      errorName(() => c.createPattern(checker(), 'diagonal')),
      errorName(() => c.drawImage(checker())),
      errorName(() => c.drawImage({}, 0, 0)),
      errorName(() => c.drawImage(canvas(0, 10), 0, 0)),
      errorName(() => c.roundRect(0, 0, 1, 1, [-1])),
      errorName(() => c.roundRect(0, 0, 1, 1, [1, 2, 3, 4, 5])),
      errorName(() => c.fill('sideways')),
      errorName(() => c.setLineDash(5)),
      errorName(() => closed.transferToImageBitmap()),
      errorName(() => new CanvasGradient()),
    ];
  }, ['IndexSizeError', 'SyntaxError', 'TypeError', 'TypeError', 'IndexSizeError',
    'SyntaxError', 'TypeError', 'TypeError', 'InvalidStateError', 'RangeError',
    'RangeError', 'TypeError', 'TypeError', 'InvalidStateError', 'TypeError']],
  ['state values', () => {
    const c = canvas().getContext('2d');
    const g = c.createLinearGradient(0, 0, 1, 0);
    c.fillStyle = g;
    const first = [c.fillStyle === g, c.globalCompositeOperation];
    c.globalCompositeOperation = 'multiply';
    c.globalCompositeOperation = 'nonsense';
    c.setLineDash([5, 10, 15]);
    const dashes = c.getLineDash();
    c.setLineDash([1, -1]);
    c.shadowColor = 'rgba(0, 0, 255, 0.5)';
    c.lineCap = 'oval';
    c.save();
    c.lineJoin = 'round';
    c.shadowBlur = 3;
    c.restore();
    return [...first, c.globalCompositeOperation, dashes, c.getLineDash(),
      c.shadowColor, c.lineCap, c.lineJoin, c.shadowBlur,
      c.imageSmoothingEnabled, typeof c.createPattern(new Image(), 'repeat'),
      (c.filter = 'blur(2px) grayscale(1)', c.filter), (c.filter = 'blur(', c.filter)];
  }, [true, 'source-over', 'multiply', [5, 10, 15, 5, 10, 15], [5, 10, 15, 5, 10, 15],
    'rgba(0, 0, 255, 0.5)', 'butt', 'miter', 0, true, 'object',
    'blur(2px) grayscale(1)', 'blur(2px) grayscale(1)']],
  ['hit tests', () => {
    const c = canvas().getContext('2d');
    c.rect(10, 10, 20, 20);
    const plain = [c.isPointInPath(15, 15), c.isPointInPath(5, 5)];
    c.beginPath();
    c.translate(100, 0);
    c.rect(0, 0, 10, 10);
    const moved = [c.isPointInPath(105, 5), c.isPointInPath(5, 5)];
    c.resetTransform();
    const ring = new Path2D();
    ring.rect(0, 0, 60, 60);
    ring.rect(20, 20, 20, 20);
    const rules = [c.isPointInPath(ring, 30, 30), c.isPointInPath(ring, 30, 30, 'evenodd')];
    c.beginPath();
    c.moveTo(0, 10);
    c.lineTo(100, 10);
    c.lineWidth = 4;
    const stroke = [c.isPointInStroke(50, 11), c.isPointInStroke(50, 13)];
    c.scale(3, 3);
    c.lineWidth = 4;
    const scaled = [c.isPointInStroke(50, 15)];
    return [...plain, ...moved, ...rules, ...stroke, ...scaled];
  }, [true, false, true, false, true, false, true, false, true]],
  ['text metrics', () => {
    const c = canvas().getContext('2d');
    c.font = '10px sans-serif';
    const small = c.measureText('Hello').width;
    const thin = c.measureText('iii').width;
    const wide = c.measureText('WWW').width;
    const m = c.measureText('Hello');
    c.font = 'bold 20px sans-serif';
    const large = c.measureText('Hello').width;
    c.font = 'not a font';
    return [small > 0, wide > thin, large / small > 1.8 && large / small < 2.6,
      m.actualBoundingBoxAscent > 0, m.fontBoundingBoxAscent >= m.actualBoundingBoxAscent,
      m.actualBoundingBoxDescent >= 0, Object.prototype.toString.call(m),
      c.font];
  }, [true, true, true, true, true, true, '[object TextMetrics]',
    'bold 20px sans-serif']],
  ['own images read back', () => tainted((c) => c.drawImage($('png'), 0, 0)), kClean],
  ['another origin taints', () => tainted((c) => c.drawImage($('foreign'), 0, 0)), kTainted],
  ['a response naming the origin does not', () =>
    tainted((c) => c.drawImage($('allowed'), 0, 0)), kClean],
  ['a response naming the origin without credentials taints', () =>
    tainted((c) => c.drawImage($('uncredentialed'), 0, 0)), kTainted],
  ['a pattern of another origin taints', () => tainted((c) => {
    c.fillStyle = c.createPattern($('foreign'), 'repeat');
    c.fillRect(0, 0, 1, 1);
  }), kTainted],
  ['a tainted canvas taints what it is drawn on', () => tainted((c) => {
    const dirty = canvas(4, 4);
    dirty.getContext('2d').drawImage($('foreign'), 0, 0);
    c.drawImage(dirty, 0, 0);
  }), kTainted],
];

function valueFailures() {
  const failures = [];
  for (const [name, run, expected] of kValues) {
    let actual;
    try {
      actual = run();
    } catch (error) {
      actual = `threw ${error}`;
    }
    if (JSON.stringify(actual) !== JSON.stringify(expected)) {
      failures.push(`${name}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
    }
  }
  return failures;
}

const pixelOf = (source, x, y) => {
  const c = canvas(50, 50).getContext('2d');
  c.drawImage(source, 0, 0);
  return [...c.getImageData(x, y, 1, 1).data];
};
const blobOf = (made) => new Promise((resolve) => made.toBlob(resolve));
const rejection = (promise) => promise.then(() => 'none', (error) => error.name);

// Bitmaps and offscreen canvases: [name, async () => actual, expected]
const kAsync = [
  ['an image outside the document', async () => {
    const before = [loose.complete, loose.naturalWidth];
    await looseLoaded;
    return [...before, loose.complete, loose.naturalWidth, loose.naturalHeight,
      pixelOf(loose, 0, 0), pixelOf(loose, 3, 0), new Image().complete];
  }, [true, 4, true, 4, 4, R, B, true]],
  ['bitmap of image data', async () => {
    const data = new ImageData(2, 1);
    data.data.set([255, 0, 0, 255, 0, 0, 255, 128]);
    const bitmap = await createImageBitmap(data);
    return [bitmap.width, bitmap.height, pixelOf(bitmap, 0, 0), pixelOf(bitmap, 1, 0)];
  }, [2, 1, R, [0, 0, 255, 128]]],
  ['bitmap of a blob, cropped', async () => {
    const bitmap = await createImageBitmap(await blobOf(checker()), 1, 0, 1, 2);
    return [bitmap.width, bitmap.height, pixelOf(bitmap, 0, 0), pixelOf(bitmap, 0, 1)];
  }, [1, 2, B, R]],
  ['bitmap of an image, closed', async () => {
    const bitmap = await createImageBitmap($('gif'));
    const before = [bitmap.width, pixelOf(bitmap, 3, 0)];
    bitmap.close();
    return [...before, bitmap.width, errorName(() => pixelOf(bitmap, 0, 0))];
  }, [4, B, 0, 'InvalidStateError']],
  ['bitmap errors', async () => [
    await rejection(createImageBitmap(checker(), 0, 0, 0, 1)),
    await rejection(createImageBitmap(new Blob(['not an image']))),
    await rejection(createImageBitmap(new Image())),
    await rejection(createImageBitmap({})),
  ], ['RangeError', 'InvalidStateError', 'InvalidStateError', 'TypeError']],
  ['a bitmap of another origin taints', async () => {
    const bitmap = await createImageBitmap($('foreign'));
    return tainted((c) => c.drawImage(bitmap, 0, 0));
  }, kTainted],
  ['offscreen canvas', async () => {
    const offscreen = new OffscreenCanvas(20, 10);
    const c = offscreen.getContext('2d');
    c.fillStyle = 'red';
    c.fillRect(0, 0, 10, 10);
    const direct = pixelOf(offscreen, 5, 5);
    const blob = await offscreen.convertToBlob();
    const decoded = await createImageBitmap(blob);
    const bitmap = offscreen.transferToImageBitmap();
    return [c.canvas === offscreen, direct, blob.type, pixelOf(decoded, 5, 5),
      pixelOf(decoded, 15, 5), bitmap.width, bitmap.height, pixelOf(bitmap, 5, 5),
      [...c.getImageData(5, 5, 1, 1).data], String(offscreen)];
  }, [true, R, 'image/png', R, T, 20, 10, R, T, '[object OffscreenCanvas]']],
  ['offscreen canvas in a worker', () => new Promise((resolve) => {
    const worker = new Worker('worker.js');
    worker.onmessage = (event) => {
      worker.terminate();
      resolve(event.data);
    };
  }), ['undefined', 'undefined', R, 'image/png', R, T]],
];

// An image made by script loads outside the document.
const loose = new Image();
const looseLoaded = new Promise((resolve) => { loose.onload = resolve; });
loose.src = 'halves.png';

window.canvasChecks = async () => {
  const failures = [...pixelFailures(), ...valueFailures()];
  for (const [name, run, expected] of kAsync) {
    let actual;
    try {
      actual = await run();
    } catch (error) {
      actual = `threw ${error}`;
    }
    if (JSON.stringify(actual) !== JSON.stringify(expected)) {
      failures.push(`${name}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
    }
  }
  return failures;
};
