// Colours of the wide-gamut and perceptual spaces (oklch(), oklab(),
// lab(), lch(), color()) and color-mix(), as sRGB channels for the paint.
// Out-of-gamut colours are clipped to sRGB.

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

// sRGB transfer, both ways.
const toLinear = (c) => (Math.abs(c) <= 0.04045 ? c / 12.92
  : Math.sign(c) * ((Math.abs(c) + 0.055) / 1.055) ** 2.4);
const fromLinear = (c) => (Math.abs(c) <= 0.0031308 ? c * 12.92
  : Math.sign(c) * (1.055 * Math.abs(c) ** (1 / 2.4) - 0.055));

const multiply = (m, v) => m.map((row) =>
  row[0] * v[0] + row[1] * v[1] + row[2] * v[2]);

const kLinearToXyz65 = [
  [0.41239079926595934, 0.357584339383878, 0.1804807884018343],
  [0.21263900587151027, 0.715168678767756, 0.07219231536073371],
  [0.01933081871559182, 0.11919477979462598, 0.9505321522496607]];
const kXyz65ToLinear = [
  [3.2409699419045226, -1.537383177570094, -0.4986107602930034],
  [-0.9692436362808796, 1.8759675015077202, 0.04155505740717559],
  [0.05563007969699366, -0.20397695888897652, 1.0569715142428786]];
const kD50ToD65 = [
  [0.955473421488075, -0.02309845494876471, 0.06325924320057072],
  [-0.0283697093338637, 1.0099953980813041, 0.021041441191917323],
  [0.012314014864481998, -0.020507649298898964, 1.330365926242124]];
const kD65ToD50 = [
  [1.0479297925449969, 0.022946870601609652, -0.05019226628920524],
  [0.02962780877005599, 0.9904344267538799, -0.017073799063418826],
  [-0.009243040646204504, 0.015055191490298152, 0.7518742814281371]];
const kXyzToLms = [
  [0.819022437996703, 0.3619062600528904, -0.1288737815209879],
  [0.0329836539323885, 0.9292868615863434, 0.0361446663506424],
  [0.0481771893596242, 0.2642395317527308, 0.6335478284694309]];
const kLmsToXyz = [
  [1.2268798758459243, -0.5578149944602171, 0.2813910456659647],
  [-0.0405757452148008, 1.112286803280317, -0.0717110580655164],
  [-0.0763729366746601, -0.4214933324022432, 1.5869240198367816]];
const kLmsToOklab = [
  [0.210454268309314, 0.7936177747023054, -0.0040720430116193],
  [1.9779985324311684, -2.4285922420485799, 0.450593709617411],
  [0.0259040424655478, 0.7827717124575296, -0.8086757549230774]];
const kOklabToLms = [
  [1.0, 0.3963377773761749, 0.2158037573099136],
  [1.0, -0.1055613458156586, -0.0638541728258133],
  [1.0, -0.0894841775298119, -1.2914855480194092]];
const kP3ToXyz65 = [
  [0.4865709486482162, 0.26566769316909306, 0.1982172852343625],
  [0.2289745640697488, 0.6917385218365064, 0.079286914093745],
  [0, 0.04511338185890264, 1.043944368900976]];
const kD50White = [0.3457 / 0.3585, 1, (1 - 0.3457 - 0.3585) / 0.3585];

// Each space as [to XYZ D65, from XYZ D65] over its three coordinates.
const oklabToXyz = (lab) => multiply(kLmsToXyz,
  multiply(kOklabToLms, lab).map((c) => c ** 3));
const xyzToOklab = (xyz) => multiply(kLmsToOklab,
  multiply(kXyzToLms, xyz).map(Math.cbrt));
const kE = 216 / 24389;
const kK = 24389 / 27;
function labToXyz([l, a, b]) {
  const f1 = (l + 16) / 116;
  const f0 = a / 500 + f1;
  const f2 = f1 - b / 200;
  const xyz = [
    f0 ** 3 > kE ? f0 ** 3 : (116 * f0 - 16) / kK,
    l > kK * kE ? ((l + 16) / 116) ** 3 : l / kK,
    f2 ** 3 > kE ? f2 ** 3 : (116 * f2 - 16) / kK];
  return multiply(kD50ToD65, xyz.map((v, i) => v * kD50White[i]));
}
function xyzToLab(xyz) {
  const f = multiply(kD65ToD50, xyz).map((v, i) => {
    const t = v / kD50White[i];
    return t > kE ? Math.cbrt(t) : (kK * t + 16) / 116;
  });
  return [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])];
}
const toPolar = ([l, a, b]) => {
  const h = (Math.atan2(b, a) * 180) / Math.PI;
  return [l, Math.hypot(a, b), h < 0 ? h + 360 : h];
};
const fromPolar = ([l, c, h]) => [l, c * Math.cos((h * Math.PI) / 180),
  c * Math.sin((h * Math.PI) / 180)];
function hslToSrgb([h, s, l]) {
  s /= 100;
  l /= 100;
  const k = (n) => (n + h / 30) % 12;
  const a = s * Math.min(l, 1 - l);
  return [0, 8, 4].map((n) =>
    l - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1)));
}
function srgbToHsl([r, g, b]) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  let h = 0;
  let s = 0;
  if (d) {
    s = l === 0 || l === 1 ? 0 : (max - l) / Math.min(l, 1 - l);
    h = max === r ? (g - b) / d + (g < b ? 6 : 0)
      : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
  }
  return [h, s * 100, l * 100];
}
function hwbToSrgb([h, w, b]) {
  w /= 100;
  b /= 100;
  if (w + b >= 1) return [0, 0, 0].map(() => w / (w + b));
  return hslToSrgb([h, 100, 50]).map((c) => c * (1 - w - b) + w);
}
function srgbToHwb(rgb) {
  return [srgbToHsl(rgb)[0], Math.min(...rgb) * 100,
    (1 - Math.max(...rgb)) * 100];
}
const srgbSpace = [
  (c) => multiply(kLinearToXyz65, c.map(toLinear)),
  (xyz) => multiply(kXyz65ToLinear, xyz).map(fromLinear)];

const kSpaces = {
  srgb: srgbSpace,
  'srgb-linear': [(c) => multiply(kLinearToXyz65, c),
    (xyz) => multiply(kXyz65ToLinear, xyz)],
  'display-p3': [(c) => multiply(kP3ToXyz65, c.map(toLinear)), null],
  xyz: [(c) => c, (c) => c],
  'xyz-d65': [(c) => c, (c) => c],
  'xyz-d50': [(c) => multiply(kD50ToD65, c), (c) => multiply(kD65ToD50, c)],
  oklab: [oklabToXyz, xyzToOklab],
  oklch: [(c) => oklabToXyz(fromPolar(c)), (xyz) => toPolar(xyzToOklab(xyz))],
  lab: [labToXyz, xyzToLab],
  lch: [(c) => labToXyz(fromPolar(c)), (xyz) => toPolar(xyzToLab(xyz))],
  hsl: [(c) => srgbSpace[0](hslToSrgb(c)),
    (xyz) => srgbToHsl(srgbSpace[1](xyz))],
  hwb: [(c) => srgbSpace[0](hwbToSrgb(c)),
    (xyz) => srgbToHwb(srgbSpace[1](xyz))],
};
// Which coordinate of a polar space is its hue.
const kHue = { oklch: 2, lch: 2, hsl: 0, hwb: 0 };

function hueOf(text) {
  const value = parseFloat(text);
  if (/turn$/i.test(text)) return value * 360;
  if (/grad$/i.test(text)) return value * 0.9;
  if (/rad$/i.test(text)) return (value * 180) / Math.PI;
  return value;
}

// A coordinate: a number, a percentage of `full`, or `none` (0).
function coordinate(text, full) {
  if (text === 'none') return 0;
  if (text.endsWith('%')) return (parseFloat(text) / 100) * full;
  return Number(text);
}

// Percentages of each function's coordinates, and which one is a hue.
const kForms = {
  oklab: { space: 'oklab', full: [1, 0.4, 0.4] },
  oklch: { space: 'oklch', full: [1, 0.4, null] },
  lab: { space: 'lab', full: [100, 125, 125] },
  lch: { space: 'lch', full: [100, 150, null] },
};

function alphaOf(text) {
  if (text === undefined || text === 'none') return text ? 0 : 1;
  const value = text.endsWith('%') ? parseFloat(text) / 100 : Number(text);
  return Number.isFinite(value) ? clamp(value, 0, 1) : NaN;
}

// [space, [three coordinates], alpha] of an oklch(), oklab(), lab(),
// lch() or color() text; null for any other.
function spaceColor(text) {
  const match = /^(oklch|oklab|lab|lch|color)\(([^()]*)\)$/.exec(text);
  if (!match) return null;
  const [main, alpha] = match[2].split('/');
  let parts = main.trim().split(/\s+/).filter(Boolean);
  let space;
  let coords;
  if (match[1] === 'color') {
    space = parts.shift();
    if (!kSpaces[space] || parts.length !== 3) return null;
    coords = parts.map((part) => coordinate(part, 1));
  } else {
    const form = kForms[match[1]];
    if (parts.length !== 3) return null;
    space = form.space;
    coords = parts.map((part, i) => (form.full[i] === null
      ? (part === 'none' ? 0 : hueOf(part)) : coordinate(part, form.full[i])));
  }
  const a = alphaOf(alpha?.trim());
  if (coords.some((c) => !Number.isFinite(c)) || Number.isNaN(a)) return null;
  return [space, coords, a];
}

// [r, g, b, a] (0-255, alpha 0-1) of XYZ D65 coordinates, clipped.
function srgbChannels(xyz, alpha) {
  // (Rounded first: a round trip through XYZ leaves 127.49999 of 127.5.)
  return [...srgbSpace[1](xyz).map((c) =>
    Math.round(Number((clamp(c, 0, 1) * 255).toFixed(6)))),
    Math.round(alpha * 1000) / 1000];
}

// [r, g, b, a] of an oklch(), oklab(), lab(), lch() or color() colour;
// null for any other text.
export function spaceColorChannels(text) {
  const color = spaceColor(text.trim().toLowerCase());
  if (!color) return null;
  return srgbChannels(kSpaces[color[0]][0](color[1]), color[2]);
}

// The top-level comma-separated parts of a function's arguments.
export function argumentsOf(text) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')') depth--;
    else if (text[i] === ',' && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(text.slice(start).trim());
  return parts;
}

// A colour with its optional percentage, as color-mix() takes them.
function mixPart(text, channelsOf) {
  const words = text.split(/\s+(?![^(]*\))/);
  let percent = null;
  const rest = words.filter((word) => {
    if (/^-?[\d.]+%$/.test(word) && percent === null) {
      percent = parseFloat(word) / 100;
      return false;
    }
    return true;
  });
  if (rest.length !== 1) return null;
  // A colour of a space keeps its own coordinates, unclipped.
  const own = spaceColor(rest[0].toLowerCase());
  if (own) return { xyz: kSpaces[own[0]][0](own[1]), alpha: own[2], percent };
  const channels = channelsOf(rest[0]);
  return channels ? { xyz: srgbSpace[0](channels.slice(0, 3).map((c) => c / 255)),
    alpha: channels[3], percent } : null;
}

// [space, [three coordinates], alpha] of `color-mix(<inside>)`, its
// colours read by `channelsOf` ([r, g, b, a] or null); null where it cannot
// be mixed here (an unknown space, `currentcolor`).
function mixedColor(inside, channelsOf) {
  const args = argumentsOf(inside);
  if (args.length !== 3) return null;
  const how = /^in\s+([a-z0-9-]+)(?:\s+(shorter|longer|increasing|decreasing)\s+hue)?$/
    .exec(args[0].trim().toLowerCase());
  if (!how || !kSpaces[how[1]] || !kSpaces[how[1]][1]) return null;
  const [space, method = 'shorter'] = [how[1], how[2]];
  const one = mixPart(args[1], channelsOf);
  const two = mixPart(args[2], channelsOf);
  if (!one || !two) return null;
  let p1 = one.percent;
  let p2 = two.percent;
  if (p1 === null && p2 === null) p1 = p2 = 0.5;
  else if (p1 === null) p1 = 1 - p2;
  else if (p2 === null) p2 = 1 - p1;
  const sum = p1 + p2;
  if (sum <= 0) return null;
  // Percentages under 100% in all make the mix that much transparent.
  const scale = Math.min(sum, 1);
  p1 /= sum;
  p2 /= sum;
  const [to, from] = kSpaces[space];
  const coords = [from(one.xyz), from(two.xyz)];
  const alphas = [one.alpha, two.alpha];
  const hue = kHue[space];
  if (hue !== undefined) {
    // A colour without chroma has no hue of its own: it takes the other's.
    const grey = coords.map((c) => (space === 'hwb' ? c[1] + c[2] > 99.9999
      : c[1] < 1e-4));
    if (grey[0] && !grey[1]) coords[0][hue] = coords[1][hue];
    if (grey[1] && !grey[0]) coords[1][hue] = coords[0][hue];
    let [h1, h2] = [coords[0][hue], coords[1][hue]];
    const d = h2 - h1;
    if (method === 'shorter' && Math.abs(d) > 180) {
      if (d > 0) h1 += 360; else h2 += 360;
    } else if (method === 'longer' && Math.abs(d) < 180 && d !== 0) {
      if (d > 0) h1 += 360; else h2 += 360;
    } else if (method === 'increasing' && d < 0) {
      h2 += 360;
    } else if (method === 'decreasing' && d > 0) {
      h1 += 360;
    }
    coords[0][hue] = h1;
    coords[1][hue] = h2;
  }
  const alpha = alphas[0] * p1 + alphas[1] * p2;
  // Premultiplied, but for the hue.
  const mixed = [0, 1, 2].map((i) => {
    if (i === hue) return coords[0][i] * p1 + coords[1][i] * p2;
    const v = coords[0][i] * alphas[0] * p1 + coords[1][i] * alphas[1] * p2;
    return alpha ? v / alpha : 0;
  });
  if (hue !== undefined) mixed[hue] = ((mixed[hue] % 360) + 360) % 360;
  return [space, mixed, alpha * scale];
}

// [r, g, b, a] of `color-mix(<inside>)`, as mixedColor reads it.
export function mixedColorChannels(inside, channelsOf) {
  const color = mixedColor(inside, channelsOf);
  return color ? srgbChannels(kSpaces[color[0]][0](color[1]), color[2]) : null;
}

// Relative colours: `rgb(from <colour> r g b / alpha)` and the like, each
// channel a number, a percentage, a channel keyword or math over them.
// The channels' names and what 100% of each is (null for a hue) by
// function; rgb(), hsl() and hwb() give sRGB colours.
const kRelative = {
  rgb: { space: 'srgb', names: ['r', 'g', 'b'], full: [255, 255, 255] },
  hsl: { space: 'hsl', names: ['h', 's', 'l'], full: [null, 100, 100] },
  hwb: { space: 'hwb', names: ['h', 'w', 'b'], full: [null, 100, 100] },
  lab: { space: 'lab', names: ['l', 'a', 'b'], full: [100, 125, 125] },
  lch: { space: 'lch', names: ['l', 'c', 'h'], full: [100, 150, null] },
  oklab: { space: 'oklab', names: ['l', 'a', 'b'], full: [1, 0.4, 0.4] },
  oklch: { space: 'oklch', names: ['l', 'c', 'h'], full: [1, 0.4, null] },
};
const kMathFunctions = {
  calc: (v) => (v.length === 1 ? v[0] : NaN),
  min: (v) => Math.min(...v),
  max: (v) => Math.max(...v),
  clamp: (v) => (v.length === 3 ? Math.max(v[0], Math.min(v[1], v[2])) : NaN),
  abs: (v) => Math.abs(v[0]),
};

// The value of a channel's math (`calc(r / 2)`), its keywords those of
// `names`; NaN where it does not read.
function evaluateChannel(text, names) {
  const tokens = text.match(
    /\d*\.?\d+(?:e[+-]?\d+)?(?:deg|grad|rad|turn|%)?|[a-z][a-z0-9-]*|[-+*/(),]/gi);
  if (!tokens || tokens.join('') !== text.replace(/\s+/g, '')) return NaN;
  let at = 0;
  const sum = () => {
    let value = product();
    while (tokens[at] === '+' || tokens[at] === '-') {
      value = tokens[at++] === '+' ? value + product() : value - product();
    }
    return value;
  };
  const product = () => {
    let value = unary();
    while (tokens[at] === '*' || tokens[at] === '/') {
      value = tokens[at++] === '*' ? value * unary() : value / unary();
    }
    return value;
  };
  const unary = () => {
    if (tokens[at] === '-') {
      at++;
      return -unary();
    }
    if (tokens[at] === '+') at++;
    return primary();
  };
  const primary = () => {
    const token = (tokens[at++] ?? '').toLowerCase();
    if (token === '(') {
      const value = sum();
      return tokens[at++] === ')' ? value : NaN;
    }
    if (/^[\d.]/.test(token)) {
      if (token.endsWith('%')) return NaN;
      return /[a-z]$/.test(token) ? hueOf(token) : Number(token);
    }
    if (kMathFunctions[token] && tokens[at] === '(') {
      at++;
      const values = [sum()];
      while (tokens[at] === ',') {
        at++;
        values.push(sum());
      }
      return tokens[at++] === ')' ? kMathFunctions[token](values) : NaN;
    }
    if (token in names) return names[token];
    if (token === 'pi') return Math.PI;
    if (token === 'e') return Math.E;
    return NaN;
  };
  const value = sum();
  return at === tokens.length ? value : NaN;
}

// One channel of a relative colour: `full` is what 100% is (null for a
// hue, which takes angles).
function relativeChannel(text, names, full) {
  const lower = text.toLowerCase();
  if (lower === 'none') return 0;
  if (lower in names) return names[lower];
  if (lower.endsWith('%') && /^[-+]?[\d.]+%$/.test(lower)) {
    return full === null ? NaN : (parseFloat(lower) / 100) * full;
  }
  if (/^[-+]?[\d.]+(e[+-]?\d+)?$/.test(lower)) return Number(lower);
  if (full === null && /^[-+]?[\d.]+(deg|grad|rad|turn)$/.test(lower)) {
    return hueOf(lower);
  }
  return /^[a-z]+\(/.test(lower) ? evaluateChannel(lower, names) : NaN;
}

// Space-separated words, functions whole.
function wordsOf(text) {
  const out = [];
  let depth = 0;
  let current = '';
  for (const c of text) {
    if (c === '(') depth++;
    else if (c === ')') depth--;
    if (/\s/.test(c) && depth === 0) {
      if (current) out.push(current);
      current = '';
    } else if (c === '/' && depth === 0) {
      if (current) out.push(current);
      out.push('/');
      current = '';
    } else {
      current += c;
    }
  }
  if (current) out.push(current);
  return out;
}

// [space, [three coordinates], alpha] of a relative colour's text (the
// origin read by `channelsOf` as [r, g, b, a]); null for any other text.
function relativeColor(text, channelsOf) {
  const match = /^(rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\(\s*from\s+(.*)\)$/
    .exec(text);
  if (!match) return null;
  const words = wordsOf(match[2]);
  // The origin's own coordinates where it has a space, unclipped.
  const originText = (words.shift() ?? '').toLowerCase();
  const own = spaceColor(originText) ?? relativeColor(originText, channelsOf);
  const origin = own ? null : channelsOf(originText);
  if (!own && !origin) return null;
  let form;
  if (match[1] === 'color') {
    const space = (words.shift() ?? '').toLowerCase();
    if (!kSpaces[space] || !kSpaces[space][1]) return null;
    form = { space, full: [1, 1, 1],
      names: /^xyz/.test(space) ? ['x', 'y', 'z'] : ['r', 'g', 'b'] };
  } else {
    form = kRelative[match[1].replace(/a$/, '')];
  }
  const slash = words.indexOf('/');
  const channels = slash < 0 ? words : words.slice(0, slash);
  const alphaWord = slash < 0 ? 'alpha' : words[slash + 1];
  if (channels.length !== 3 || (slash >= 0 && words.length !== slash + 2)) {
    return null;
  }
  const xyz = own ? kSpaces[own[0]][0](own[1])
    : srgbSpace[0](origin.slice(0, 3).map((c) => c / 255));
  let coords = own && own[0] === form.space ? own[1]
    : kSpaces[form.space][1](xyz);
  if (match[1].startsWith('rgb')) {
    coords = (own && own[0] === 'srgb' ? own[1] : srgbSpace[1](xyz))
      .map((c) => c * 255);
  }
  const names = { alpha: own ? own[2] : origin[3] };
  form.names.forEach((name, i) => {
    names[name] = Math.abs(coords[i]) < 1e-9 ? 0 : coords[i];
  });
  const values = channels.map((word, i) =>
    relativeChannel(word, names, form.full[i]));
  const alpha = clamp(relativeChannel(alphaWord, names, 1), 0, 1);
  if (values.some((v) => !Number.isFinite(v)) || !Number.isFinite(alpha)) {
    return null;
  }
  const hue = kHue[form.space];
  if (hue !== undefined) values[hue] = ((values[hue] % 360) + 360) % 360;
  // rgb(), hsl() and hwb() give sRGB colours.
  if (match[1].startsWith('rgb')) return ['srgb', values.map((c) => c / 255), alpha];
  if (form.space === 'hsl') return ['srgb', hslToSrgb(values), alpha];
  if (form.space === 'hwb') return ['srgb', hwbToSrgb(values), alpha];
  return [form.space, values, alpha];
}

// [r, g, b, a] of a relative colour, its origin read by `channelsOf`;
// null for any other text.
export function relativeColorChannels(text, channelsOf) {
  const color = relativeColor(text.trim().toLowerCase(), channelsOf);
  return color ? srgbChannels(kSpaces[color[0]][0](color[1]), color[2]) : null;
}

// A number as computed colours give it: six significant digits at most
// (and no round-trip noise below a millionth).
function colorNumber(value) {
  const rounded = Math.abs(value) < 1e-6 ? 0 : Number(value.toPrecision(6));
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

// A colour's computed text in its own space: oklch(L C H) with L from 0
// to 1, lab() and lch() with L from 0 to 100, color(<space> ...) for the
// rest; `none` stays.
function spaceText(space, coords, alpha) {
  const numbers = coords.map((c) => (c === null ? 'none' : colorNumber(c)));
  const tail = alpha < 1 ? ` / ${colorNumber(alpha)}` : '';
  const name = space === 'xyz' ? 'xyz-d65' : space;
  if (kForms[space]) return `${space}(${numbers.join(' ')}${tail})`;
  return `color(${name} ${numbers.join(' ')}${tail})`;
}

// The computed text of an oklch(), oklab(), lab(), lch() or color()
// colour, of a color-mix() (the mixed colour in the space it was mixed
// in, `color(srgb …)` for hsl and hwb) or of a relative colour (in its
// function's space, `color(srgb …)` for rgb(), hsl() and hwb()), their
// colours read by `channelsOf`; null for any other text.
export function computedSpaceColor(text, channelsOf) {
  const lower = text.trim().toLowerCase();
  const relative = relativeColor(lower, channelsOf);
  if (relative) return spaceText(...relative);
  const mix = /^color-mix\((.*)\)$/.exec(lower);
  if (mix) {
    const color = mixedColor(mix[1], channelsOf);
    if (!color) return null;
    // A mix in hsl or hwb answers its sRGB coordinates.
    if (color[0] === 'hsl' || color[0] === 'hwb') {
      return spaceText('srgb', srgbSpace[1](kSpaces[color[0]][0](color[1])),
        color[2]);
    }
    return spaceText(...color);
  }
  const color = spaceColor(lower);
  if (!color) return null;
  // Written `none` coordinates stay `none`.
  const match = /^[a-z]+\(([^()/]*)/.exec(lower);
  const words = match[1].trim().split(/\s+/);
  if (words.length === 4) words.shift();
  return spaceText(color[0],
    color[1].map((c, i) => (words[i] === 'none' ? null : c)), color[2]);
}
