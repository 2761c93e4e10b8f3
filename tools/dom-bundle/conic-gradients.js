// Conic gradients as the host paints them: the stops placed as fractions
// of the turn (from degrees, turns and percentages), colour hints written
// as the stops they bend the blend through, and the centre after them:
// "conic;<from in degrees>;<r>,<g>,<b>,<a>@<at>|...;<x>;<y>".

// Stops a hint's curve is drawn with between its two colours.
const kHintSteps = 8;

// A stop or hint position as a fraction of the turn, or null.
function turnOf(text) {
  const match = /^(-?(?:\d*\.)?\d+(?:e[-+]?\d+)?)(deg|turn|rad|grad|%)?$/i
    .exec(text);
  if (!match) return null;
  const value = Number(match[1]);
  switch ((match[2] ?? '').toLowerCase()) {
    case 'deg': return value / 360;
    case 'turn': return value;
    case 'rad': return value / (2 * Math.PI);
    case 'grad': return value / 400;
    case '%': return value / 100;
    default: return value === 0 ? 0 : null;
  }
}

const kHorizontal = { left: '0%', center: '50%', right: '100%' };
const kVertical = { top: '0%', center: '50%', bottom: '100%' };

// One coordinate of the centre: a keyword's percentage, a percentage or
// pixels as written; null for others.
function coordinate(word, keywords) {
  if (word in keywords) return keywords[word];
  return /^-?(\d*\.)?\d+(%|px)$/.test(word) || word === '0' ? word : null;
}

// [x, y] of an `at` position, or null.
function centreOf(text) {
  const words = text.trim().split(/\s+/);
  if (words.length === 1) {
    const word = words[0];
    if (word === 'top' || word === 'bottom') return ['50%', kVertical[word]];
    const x = coordinate(word, kHorizontal);
    return x === null ? null : [x, '50%'];
  }
  if (words.length !== 2) return null;
  let [first, second] = words;
  if (first === 'top' || first === 'bottom' ||
      second === 'left' || second === 'right') {
    [first, second] = [second, first];
  }
  const x = coordinate(first, kHorizontal);
  const y = coordinate(second, kVertical);
  return x === null || y === null ? null : [x, y];
}

// The stops with every position given: the first at 0 and the last at 1
// when left out, none before the one ahead of it, the rest spread evenly.
function placed(stops) {
  const colours = stops.filter((stop) => !stop.hint);
  if (colours[0].at === null) colours[0].at = 0;
  if (colours[colours.length - 1].at === null) {
    colours[colours.length - 1].at = 1;
  }
  for (let i = 1; i < colours.length; i++) {
    if (colours[i].at !== null) {
      colours[i].at = Math.max(colours[i].at, colours[i - 1].at);
      continue;
    }
    let j = i;
    while (colours[j].at === null) j++;
    const from = colours[i - 1].at;
    const step = (Math.max(colours[j].at, from) - from) / (j - i + 1);
    for (let k = i; k < j; k++) colours[k].at = from + step * (k - i + 1);
  }
  return stops;
}

// The stops with each hint as stops along its curve: at the hint the two
// colours are half mixed.
function withoutHints(stops) {
  const out = [];
  for (let i = 0; i < stops.length; i++) {
    const stop = stops[i];
    if (!stop.hint) {
      out.push(stop);
      continue;
    }
    const before = stops[i - 1];
    const after = stops[i + 1];
    const span = after.at - before.at;
    const hint = Math.min(Math.max(stop.at, before.at), after.at);
    if (span <= 0) continue;
    const h = (hint - before.at) / span;
    for (let k = 1; k < kHintSteps; k++) {
      const p = k / kHintSteps;
      let t;
      if (h <= 0) t = 1;
      else if (h >= 1) t = 0;
      else t = p ** (Math.log(0.5) / Math.log(h));
      const color = before.color.map((c, n) => c + (after.color[n] - c) * t);
      out.push({ color, at: before.at + span * p });
    }
  }
  return out;
}

// The host's image URL of a conic gradient of kind `conic` or
// `repeating-conic` with arguments `parts`, or null for one this does not
// read. `colorOf` reads a colour as [r, g, b, a].
export function conicGradientImage(kind, parts, colorOf) {
  let from = 0;
  let centre = ['50%', '50%'];
  const head = (parts[0] ?? '').trim().toLowerCase();
  if (/^(from|at)\s/.test(head)) {
    const match = /^(?:from\s+(\S+))?\s*(?:at\s+(.+))?$/.exec(head);
    if (!match) return null;
    if (match[1]) {
      const turn = turnOf(match[1]);
      if (turn === null || /%$/.test(match[1])) return null;
      from = turn * 360;
    }
    if (match[2]) {
      centre = centreOf(match[2]);
      if (!centre) return null;
    }
    parts = parts.slice(1);
  }
  const stops = [];
  for (const part of parts) {
    const words = part.trim().split(/\s+(?![^(]*\))/);
    const color = colorOf(words[0]);
    if (!color) {
      // A hint: a lone position between two colours.
      const at = words.length === 1 ? turnOf(words[0]) : null;
      if (at === null || !stops.length || stops[stops.length - 1].hint) {
        return null;
      }
      stops.push({ hint: true, at });
      continue;
    }
    if (words.length > 3) return null;
    const positions = words.slice(1).map(turnOf);
    if (positions.includes(null)) return null;
    if (!positions.length) positions.push(null);
    for (const at of positions) stops.push({ color, at });
  }
  if (!stops.length || stops[stops.length - 1].hint) return null;
  const list = withoutHints(placed(stops))
    .map(({ color, at }) => `${color.join(',')}@${at}`);
  return `${kind};${from};${list.join('|')};${centre[0]};${centre[1]}`;
}
