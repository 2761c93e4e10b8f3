// Custom properties the layout's sheets can resolve themselves. A custom
// property no rule but a root one (`:root`, `html`) and no inline style
// declares has the root's value on every element, so a var() that reads
// only such properties stands for the same text wherever its rule
// matches: the sheets are written with it resolved, and only the values
// that differ by element (a component's own properties, inline styles)
// are written on the elements.
import * as cssom from 'cssomnom/parse';
import { documentSheets, resolveVariables, styleRecordOf } from './style.js';
import { adoptedSheetsOf } from './adopted-sheets.js';
import { shadowRootsIn } from './slots.js';

const kMaxDepth = 16;
const kRootSelector = /^\s*(:root|html)\s*$/i;

function rulesOf(sheet) {
  try {
    return (sheet && sheet.cssRules) || null;
  } catch {
    return null;
  }
}

function addCustomNames(style, names) {
  for (let i = 0; i < style.length; i++) {
    const name = style.item(i);
    if (name.startsWith('--')) names.add(name);
  }
}

// The custom properties declared outside root rules. `atRoot`: a style
// rule here matches only what its selector says (not inside @scope or a
// container query).
function collectLocal(rules, names, depth, atRoot) {
  if (!rules || depth > kMaxDepth) return;
  for (const rule of rules) {
    const imported = rule.styleSheet || rule._styleSheet;
    if (imported) {
      collectLocal(rulesOf(imported), names, depth + 1, atRoot);
      continue;
    }
    const nested = !!(rule.cssRules && rule.cssRules.length);
    if (rule.style) {
      const root = atRoot && !nested && rule.selectorText !== undefined &&
        String(rule.selectorText).split(',').every((part) =>
          kRootSelector.test(part));
      if (!root) addCustomNames(rule.style, names);
    }
    if (nested) {
      const keeps = rule instanceof cssom.CSSMediaRule ||
        rule instanceof cssom.CSSSupportsRule ||
        rule instanceof cssom.CSSLayerBlockRule;
      collectLocal(rule.cssRules, names, depth + 1, atRoot && keeps);
    }
  }
}

function localNames(document) {
  const names = new Set();
  for (const sheet of [...documentSheets(document),
    ...adoptedSheetsOf(document)]) {
    collectLocal(rulesOf(sheet), names, 0, true);
  }
  for (const element of document.querySelectorAll('[style*="--"]')) {
    addCustomNames(element.style, names);
  }
  // A shadow tree's rules match no root: what they declare differs by
  // element.
  for (const tree of shadowRootsIn(document)) {
    for (const sheet of [...documentSheets(tree), ...adoptedSheetsOf(tree)]) {
      collectLocal(rulesOf(sheet), names, 0, false);
    }
    for (const element of tree.querySelectorAll('[style*="--"]')) {
      addCustomNames(element.style, names);
    }
  }
  return names;
}

const sameSet = (a, b) => a.size === b.size && [...a].every((n) => b.has(n));

// The last answer per document, kept while it stands (what is made of it
// is kept by it).
const known = new WeakMap();

// { resolve(value): the text of `value` with its var() resolved, null
// where one reads a property an element may set otherwise or none
// resolves }; the same object while the answer stands.
export function sheetVariables(document) {
  const local = localNames(document);
  const root = document.documentElement;
  const record = root ? styleRecordOf(root) : null;
  const values = record ? record.custom : null;
  const last = known.get(document);
  if (last && last.values === values && sameSet(last.local, local)) {
    return last;
  }
  const resolve = (value) => {
    let readsLocal = false;
    const out = resolveVariables(value, (name) => {
      if (local.has(name)) {
        readsLocal = true;
        return undefined;
      }
      return values ? values.get(name) : undefined;
    });
    // Nothing left is invalid at computed-value time ('unset'), which the
    // elements carry.
    return readsLocal || out === null || !out.trim() ? null : out;
  };
  const made = { local, values, resolve };
  known.set(document, made);
  return made;
}

// Whether the layout's sheets give an element a substituted value
// themselves (see style.js's substitutedStyleOf entries).
export function sheetsGive(variables, [, , declared, plain]) {
  return !!plain && variables.resolve(declared) !== null;
}
