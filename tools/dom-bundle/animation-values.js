// The values of CSS transitions and animations: the `transition` and
// `animation` shorthands as their longhands, times, timing functions, and
// the interpolation of computed values between two keyframes.

// Splits `text` at its top-level `separator`s (not inside parentheses).
export function splitTopLevel(text, separator) {
  const out = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '(') depth++;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if (depth === 0 && (separator === ' ' ? /\s/.test(c) : c === separator)) {
      out.push(text.slice(start, i));
      start = i + 1;
    }
  }
  out.push(text.slice(start));
  return out.map((part) => part.trim()).filter((part, i, all) =>
    separator !== ' ' || part !== '' || all.length === 1);
}

const kTime = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(ms|s)$/i;

// Milliseconds of a CSS time; NaN for anything else.
export function parseTime(text) {
  const match = kTime.exec(String(text).trim());
  if (!match) return NaN;
  const value = parseFloat(match[1]);
  return match[2].toLowerCase() === 'ms' ? value : value * 1000;
}

// A time in the computed form (seconds).
function timeText(ms) {
  return `${Number((ms / 1000).toPrecision(6))}s`;
}

const kEasingKeywords = new Set(['linear', 'ease', 'ease-in', 'ease-out',
  'ease-in-out', 'step-start', 'step-end']);
const isEasing = (token) => kEasingKeywords.has(token.toLowerCase()) ||
  /^(cubic-bezier|steps|linear)\(/i.test(token);

const kDirections = new Set(['normal', 'reverse', 'alternate',
  'alternate-reverse']);
const kFillModes = new Set(['none', 'forwards', 'backwards', 'both']);
const kPlayStates = new Set(['running', 'paused']);

// The longhands of a `transition` value: [[name, value]], null when it
// does not parse.
function transitionLonghands(value) {
  const lists = { property: [], duration: [], timing: [], delay: [] };
  for (const item of splitTopLevel(value, ',')) {
    let property = null;
    let timing = null;
    const times = [];
    for (const token of splitTopLevel(item, ' ')) {
      if (token === '') continue;
      if (!Number.isNaN(parseTime(token))) times.push(parseTime(token));
      else if (isEasing(token) && timing === null) timing = token;
      else if (property === null && /^-?[a-z_][\w-]*$/i.test(token)) {
        property = token.toLowerCase();
      } else if (/^(normal|allow-discrete)$/i.test(token)) {
        continue;
      } else {
        return null;
      }
    }
    if (times.length > 2) return null;
    lists.property.push(property ?? 'all');
    lists.duration.push(timeText(Math.max(0, times[0] ?? 0)));
    lists.timing.push(timing ?? 'ease');
    lists.delay.push(timeText(times[1] ?? 0));
  }
  return [['transition-property', lists.property.join(', ')],
    ['transition-duration', lists.duration.join(', ')],
    ['transition-timing-function', lists.timing.join(', ')],
    ['transition-delay', lists.delay.join(', ')]];
}

// The longhands of an `animation` value, as `transitionLonghands`.
function animationLonghands(value) {
  const names = ['name', 'duration', 'timing', 'delay', 'count', 'direction',
    'fill', 'state'];
  const lists = Object.fromEntries(names.map((name) => [name, []]));
  for (const item of splitTopLevel(value, ',')) {
    const found = {};
    const times = [];
    for (const token of splitTopLevel(item, ' ')) {
      if (token === '') continue;
      const lower = token.toLowerCase();
      if (!Number.isNaN(parseTime(token))) times.push(parseTime(token));
      else if (isEasing(token) && found.timing === undefined) found.timing = token;
      else if ((lower === 'infinite' || /^\d*\.?\d+$/.test(lower)) &&
          found.count === undefined) {
        found.count = lower;
      } else if (kDirections.has(lower) && found.direction === undefined &&
          lower !== 'normal') {
        found.direction = lower;
      } else if (kFillModes.has(lower) && found.fill === undefined &&
          lower !== 'none') {
        found.fill = lower;
      } else if (kPlayStates.has(lower) && found.state === undefined) {
        found.state = lower;
      } else if (found.name === undefined && /^-?[a-z_][\w-]*$|^"[^"]*"$|^'[^']*'$/i.test(token)) {
        found.name = token.replace(/^["']|["']$/g, '');
      } else if (lower === 'normal' || lower === 'none') {
        continue;
      } else {
        return null;
      }
    }
    if (times.length > 2) return null;
    lists.name.push(found.name ?? 'none');
    lists.duration.push(timeText(Math.max(0, times[0] ?? 0)));
    lists.timing.push(found.timing ?? 'ease');
    lists.delay.push(timeText(times[1] ?? 0));
    lists.count.push(found.count ?? '1');
    lists.direction.push(found.direction ?? 'normal');
    lists.fill.push(found.fill ?? 'none');
    lists.state.push(found.state ?? 'running');
  }
  return [['animation-name', lists.name.join(', ')],
    ['animation-duration', lists.duration.join(', ')],
    ['animation-timing-function', lists.timing.join(', ')],
    ['animation-delay', lists.delay.join(', ')],
    ['animation-iteration-count', lists.count.join(', ')],
    ['animation-direction', lists.direction.join(', ')],
    ['animation-fill-mode', lists.fill.join(', ')],
    ['animation-play-state', lists.state.join(', ')]];
}

const kTimeLonghands = new Set(['transition-duration', 'transition-delay',
  'animation-duration', 'animation-delay']);

// The declarations a declaration of `name` stands for: the shorthands as
// their longhands, times in seconds; null to keep it as it is.
export function expandAnimationDeclaration(name, value) {
  if (/^(inherit|initial|unset|revert|revert-layer)$/i.test(value.trim())) {
    return null;
  }
  if (name === 'transition') return transitionLonghands(value);
  if (name === 'animation') return animationLonghands(value);
  if (kTimeLonghands.has(name)) {
    const times = splitTopLevel(value, ',').map(parseTime);
    if (times.some(Number.isNaN)) return null;
    return [[name, times.map(timeText).join(', ')]];
  }
  return null;
}

// ---------------------------------------------------------------------------
// Timing functions: progress in [0, 1] to eased progress.

const kCurves = {
  ease: [0.25, 0.1, 0.25, 1], 'ease-in': [0.42, 0, 1, 1],
  'ease-out': [0, 0, 0.58, 1], 'ease-in-out': [0.42, 0, 0.58, 1],
};

function cubicBezier(x1, y1, x2, y2) {
  const at = (a, b, t) => 3 * a * (1 - t) * (1 - t) * t +
    3 * b * (1 - t) * t * t + t * t * t;
  return (x) => {
    if (x <= 0 || x >= 1) {
      // Outside the curve its end tangents go on.
      if (x <= 0) {
        const slope = x1 > 0 ? y1 / x1 : (x2 > 0 ? y2 / x2 : 0);
        return slope * x;
      }
      const slope = x2 < 1 ? (y2 - 1) / (x2 - 1) : (x1 < 1 ? (y1 - 1) / (x1 - 1) : 0);
      return 1 + slope * (x - 1);
    }
    let lo = 0;
    let hi = 1;
    let t = x;
    for (let i = 0; i < 40; i++) {
      const value = at(x1, x2, t);
      if (Math.abs(value - x) < 1e-7) break;
      if (value < x) lo = t;
      else hi = t;
      t = (lo + hi) / 2;
    }
    return at(y1, y2, t);
  };
}

function steps(count, position) {
  const jumps = position === 'jump-none' ? count - 1
    : position === 'jump-both' ? count + 1 : count;
  const start = position === 'jump-start' || position === 'start' ||
    position === 'jump-both';
  return (x, before) => {
    let step = Math.floor(x * count);
    if (start) step++;
    // At a step's own instant in the before phase the jump waits.
    if (before && start && Number.isInteger(x * count)) step--;
    if (x >= 0 && step < 0) step = 0;
    if (x <= 1 && step > jumps) step = jumps;
    return step / jumps;
  };
}

// The function of a timing function's text; null when it does not parse.
export function parseEasing(text) {
  const value = String(text).trim().toLowerCase();
  if (value === 'linear') return (x) => x;
  if (value in kCurves) return cubicBezier(...kCurves[value]);
  if (value === 'step-start') return steps(1, 'start');
  if (value === 'step-end') return steps(1, 'end');
  let match = /^cubic-bezier\(([^)]*)\)$/.exec(value);
  if (match) {
    const numbers = match[1].split(',').map(Number);
    if (numbers.length !== 4 || numbers.some(Number.isNaN) ||
        numbers[0] < 0 || numbers[0] > 1 || numbers[2] < 0 || numbers[2] > 1) {
      return null;
    }
    return cubicBezier(...numbers);
  }
  match = /^steps\(\s*(\d+)\s*(?:,\s*([a-z-]+)\s*)?\)$/.exec(value);
  if (match) {
    const count = Number(match[1]);
    const position = match[2] ?? 'end';
    if (!['start', 'end', 'jump-start', 'jump-end', 'jump-none',
      'jump-both'].includes(position) || count < 1 ||
        (position === 'jump-none' && count < 2)) {
      return null;
    }
    return steps(count, position);
  }
  match = /^linear\((.*)\)$/.exec(value);
  if (match) {
    // Points with optional percentages; evenly spread without them.
    const points = match[1].split(',').map((part) => part.trim().split(/\s+/));
    if (points.length < 2) return null;
    const stops = points.map(([output, at]) => ({ output: Number(output),
      at: at === undefined ? null : parseFloat(at) / 100 }));
    if (stops.some((stop) => Number.isNaN(stop.output))) return null;
    stops[0].at ??= 0;
    stops[stops.length - 1].at ??= 1;
    for (let i = 1; i < stops.length - 1; i++) {
      if (stops[i].at !== null) continue;
      let j = i;
      while (stops[j].at === null) j++;
      const from = stops[i - 1].at;
      stops[i].at = from + (stops[j].at - from) / (j - i + 1);
    }
    return (x) => {
      for (let i = 1; i < stops.length; i++) {
        if (x <= stops[i].at || i === stops.length - 1) {
          const a = stops[i - 1];
          const b = stops[i];
          const span = b.at - a.at;
          return span > 0 ? a.output + (b.output - a.output) * (x - a.at) / span
            : b.output;
        }
      }
      return x;
    };
  }
  return null;
}

// ---------------------------------------------------------------------------
// Interpolation of computed values.

const kNumber = /[+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?/gi;

function formatNumber(value) {
  if (!Number.isFinite(value)) return '0';
  const rounded = Number(value.toPrecision(6));
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

// [r, g, b, a] of a computed colour (rgb()/rgba()); null for others.
function colorOf(text) {
  const match = /^rgba?\(\s*([^)]*)\)$/i.exec(text.trim());
  if (!match) {
    return text.trim().toLowerCase() === 'transparent' ? [0, 0, 0, 0] : null;
  }
  const parts = match[1].split(/\s*[,/]\s*|\s+/).map(Number);
  if (parts.length < 3 || parts.some(Number.isNaN)) return null;
  return [parts[0], parts[1], parts[2], parts.length > 3 ? parts[3] : 1];
}

function colorText([r, g, b, a]) {
  const channel = (v) => Math.round(Math.min(255, Math.max(0, v)));
  const alpha = Math.min(1, Math.max(0, a));
  return alpha >= 1
    ? `rgb(${channel(r)}, ${channel(g)}, ${channel(b)})`
    : `rgba(${channel(r)}, ${channel(g)}, ${channel(b)}, ${formatNumber(alpha)})`;
}

// Colours within a value in one form, so that values match by shape.
const normalizeColors = (text) => text.replace(/rgba?\([^)]*\)/gi, (found) => {
  const color = colorOf(found);
  return color ? `rgba(${color.join(', ')})` : found;
});

// The identity of a transform function, for `none` against a list.
function identityOf(fn) {
  return fn.replace(/\(([^)]*)\)/, (_, args) => {
    const name = fn.slice(0, fn.indexOf('(')).toLowerCase();
    const one = name.startsWith('scale');
    return `(${args.split(',').map((arg) => {
      const unit = /[a-z%]+$/i.exec(arg.trim());
      return one ? '1' : `0${unit ? unit[0] : ''}`;
    }).join(', ')})`;
  });
}

// Whether two computed values interpolate smoothly (else discretely).
export function interpolable(from, to) {
  return interpolate(from, to, 0.5, true) !== null;
}

// The value at `progress` between computed values `from` and `to`; a
// value that does not interpolate flips at the midpoint. With `strict`,
// null for such values.
export function interpolate(from, to, progress, strict = false) {
  const a = String(from).trim();
  const b = String(to).trim();
  const discrete = () => (strict ? null : progress < 0.5 ? a : b);
  if (a === b) return strict ? a : a;
  // Visibility is visible throughout when either end is.
  if (a === 'visible' || b === 'visible') {
    if ((a === 'hidden' || a === 'collapse') || (b === 'hidden' || b === 'collapse')) {
      if (progress <= 0) return a;
      if (progress >= 1) return b;
      return 'visible';
    }
  }
  const ca = colorOf(a);
  const cb = colorOf(b);
  if (ca && cb) {
    // Premultiplied, as browsers blend colours.
    const alpha = ca[3] + (cb[3] - ca[3]) * progress;
    if (alpha <= 0) return 'rgba(0, 0, 0, 0)';
    const mix = [0, 1, 2].map((i) =>
      (ca[i] * ca[3] + (cb[i] * cb[3] - ca[i] * ca[3]) * progress) / alpha);
    return colorText([...mix, alpha]);
  }
  let x = normalizeColors(a);
  let y = normalizeColors(b);
  // `none` transforms as the other list's identity.
  if (x === 'none' && /\(/.test(y)) x = splitTopLevel(y, ' ').map(identityOf).join(' ');
  else if (y === 'none' && /\(/.test(x)) y = splitTopLevel(x, ' ').map(identityOf).join(' ');
  const shapeX = x.replace(kNumber, '#');
  const shapeY = y.replace(kNumber, '#');
  if (shapeX !== shapeY || !shapeX.includes('#')) return discrete();
  const nx = x.match(kNumber).map(Number);
  const ny = y.match(kNumber).map(Number);
  let i = 0;
  let out = x.replace(kNumber, () => {
    const value = nx[i] + (ny[i] - nx[i]) * progress;
    i++;
    return formatNumber(value);
  });
  // Colour channels are whole numbers and the colour in its usual form.
  out = out.replace(/rgba\(([^)]*)\)/g, (_, args) =>
    colorText(args.split(',').map(Number)));
  return out;
}
