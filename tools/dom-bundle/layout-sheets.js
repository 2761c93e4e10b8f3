// The page's sheets as text the layout engine reads, which knows no
// @supports, @layer, @container nor math functions in lengths: @supports
// blocks unwrapped or dropped by their condition; layered rules taken out
// of their sheets and put before every unlayered rule, in layer order (so
// a later layer and the unlayered rules win over an earlier layer at the
// same specificity; across layers specificity still decides, and an
// important layered declaration does not beat an unlayered one);
// @container blocks, once the containers are laid out, kept for each
// container whose content box they hold for, their selectors scoped to
// that container's layout index; calc()/min()/max()/clamp() resolved to
// pixels where no % and no em stand in them (em needs the element: an
// inline style's resolves through its element's font size).
import * as cssom from 'cssomnom/parse';
import { markStateSelectors } from './state-pseudos.js';
import { enginePlaceholderSelectors } from './spelling-marks.js';
import {
  LayerOrder, evaluateContainer, isContainerType, namesContainer,
  supportsCondition,
} from './css-conditions.js';
import { hasMath, resolveMath } from './css-math.js';
import { plainRuleColors } from './css-colors.js';
import { engineClassSelectors } from './engine-classes.js';
import { engineLonghands } from './layout-longhands.js';
import { absoluteUrls } from './css-urls.js';
import { evaluateMedia } from './media.js';

// Numbers per element of a layout's boxes (layout.js's queries).
export const kNumbers = 9;

// A `::backdrop` selector as the backdrop's box the layout's markup puts
// right after its element (layout.js).
function engineBackdropSelectors(text) {
  if (!/::backdrop/i.test(text)) return text;
  const open = text.indexOf('{');
  if (open < 0) return text;
  return text.slice(0, open)
    .replace(/(^|[\s,>+~(])::backdrop/gi, '$1*::backdrop')
    .replace(/::backdrop\b/gi, ' + [vireo-backdrop]') + text.slice(open);
}

// A rule's text with its selectors as the engine matches them.
const engineRule = (text) => markStateSelectors(engineBackdropSelectors(
  enginePlaceholderSelectors(engineClassSelectors(text))));

const kMaxImportDepth = 16;

const kTypes = [['CSSImportRule', cssom.CSSImportRule],
  ['CSSStyleRule', cssom.CSSStyleRule], ['CSSMediaRule', cssom.CSSMediaRule],
  ['CSSSupportsRule', cssom.CSSSupportsRule],
  ['CSSLayerStatementRule', cssom.CSSLayerStatementRule],
  ['CSSLayerBlockRule', cssom.CSSLayerBlockRule],
  ['CSSContainerRule', cssom.CSSContainerRule]];
const typeOf = (rule) => {
  for (const [name, Class] of kTypes) if (rule instanceof Class) return name;
  return '';
};

// The parts of a selector list at its top-level commas.
export function selectorParts(text) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (c === ',' && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((part) => part.trim()).filter(Boolean);
}

// The index of the `)` closing the `(` at `open`; -1 for none.
export function closing(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')' && --depth === 0) return i;
  }
  return -1;
}

const kPseudoElement = /::?(before|after|first-line|first-letter|marker|placeholder|selection|backdrop|file-selector-button)(?![\w-])/i;

// The compounds of `part` (a complex selector): [start, end] of each.
function compoundsOf(part) {
  const compounds = [];
  let start = -1;
  let depth = 0;
  let quote = null;
  for (let i = 0; i <= part.length; i++) {
    const c = part[i];
    if (quote) {
      if (c === quote) quote = null;
      continue;
    }
    const boundary = i === part.length || (depth === 0 && /[\s>+~]/.test(c));
    if (boundary) {
      if (start >= 0) compounds.push([start, i]);
      start = -1;
      continue;
    }
    if (start < 0) start = i;
    if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
  }
  return compounds;
}

// Each compound of `part` with `condition`, before its pseudo-element:
// an ancestor or a sibling the selector names must hold it too. The
// subject takes it again up to `kConditions` in all, so that the
// conditions add the same specificity to every selector of a sheet.
const kConditions = 4;
function onEveryCompound(part, condition) {
  const compounds = compoundsOf(part);
  let out = '';
  let at = 0;
  compounds.forEach(([start, end], i) => {
    const pseudo = kPseudoElement.exec(part.slice(start, end));
    const cut = pseudo ? start + pseudo.index : end;
    const times = i < compounds.length - 1 ? 1
      : Math.max(1, kConditions - compounds.length + 1);
    out += part.slice(at, cut) + condition.repeat(times);
    at = cut;
  });
  return out + part.slice(at);
}

// The selector scopes of the layout's sheets where the page has shadow
// trees, each tree's elements carrying its number under `scopeAttribute`
// and each host its tree's under `hostAttribute`: the document's rules
// reach no shadow tree's elements; a tree's rules reach only its own,
// `:host` leading a selector its host. Rules for the host alone, for
// slotted nodes and for parts are left out: their declarations come with
// the elements.
export function documentScope(scopeAttribute) {
  const outside = `:not([${scopeAttribute}])`;
  return (part) => (part.includes('::part(') ? null
    : onEveryCompound(part, outside));
}

export function treeScope(scopeAttribute, hostAttribute, tree) {
  const own = `[${scopeAttribute}="${tree}"]`;
  const hostIs = `[${hostAttribute}="${tree}"]`;
  return (part) => {
    if (part.includes('::slotted(') || part.includes('::part(')) return null;
    const host = /^:host(-context)?(?![\w-])/.exec(part);
    if (!host) {
      return /:host(?![\w])/.test(part) ? null : onEveryCompound(part, own);
    }
    let at = host[0].length;
    let compound = '';
    if (part[at] === '(') {
      const end = closing(part, at);
      if (end < 0) return null;
      compound = part.slice(at + 1, end).trim();
      at = end + 1;
    }
    const rest = part.slice(at);
    if (!/^\s*[>+~\s]/.test(rest) || /:host(?![\w])/.test(rest) ||
        !rest.trim() || (host[1] && !compound)) {
      return null;
    }
    // The rest's compounds are the tree's; the host's stand outside it.
    const inside = rest.match(/^\s*[>+~]?\s*/)[0] +
      onEveryCompound(rest.replace(/^\s*[>+~]?\s*/, ''), own);
    // `:host-context(.dark) p`: the host itself or an element around it.
    if (host[1]) {
      return [`${compound}${hostIs}${inside}`, `${compound} ${hostIs}${inside}`]
        .join(', ');
    }
    return `${compound}${hostIs}${inside}`;
  };
}

// Reads every sheet of a document in order and answers each sheet's
// unlayered text and the document's layered text.
//   context: { math: { rootFontSize, width, height },
//              media: the window's media environment (or null),
//              containers: null (not laid out yet) or
//                [{ index, type, names, width, height }] }
export class SheetFlattener {
  constructor(context) {
    this.context = context;
    this.layers = new LayerOrder();
    this.layered = [];
    // Layered important declarations: after every sheet, the earliest
    // layer last, as they beat the unlayered ones and later layers'.
    this.importantLayered = [];
    // Whether a sheet holds @container rules that waited for a layout.
    this.pendingContainers = false;
    // The URL the sheet being read resolves its references against; null
    // for the document's.
    this.base = null;
    // What the tree of the sheet being read makes of each complex
    // selector (null to leave the rule out); null to keep them as written.
    this.scope = null;
  }

  // The unlayered text of `sheet` (whose element's media are `media`);
  // its layered rules are kept for `layeredText`, under those media.
  // Media read here are left out of the text (or it is empty): the
  // engine would read them again, and amiss. `media` stays what the
  // text's element still needs.
  sheet(sheet, media = null) {
    this.media = this.environment() ? null : media;
    if (media && !this.mediaHolds(media)) return '';
    const out = [];
    this.rules(sheet, [], '', [], out, new Set(), 0);
    return out.join('\n');
  }

  layeredText() {
    return this.ordered(this.layered, 1);
  }

  importantText() {
    return this.ordered(this.importantLayered, -1);
  }

  ordered(list, direction) {
    const ranks = this.layers.ranks();
    return list
      .map((item, i) => ({ ...item, rank: ranks.get(item.layer), i }))
      .sort((a, b) => direction * (a.rank - b.rank) || a.i - b.i)
      .map((item) => item.text).join('\n');
  }

  // Whether media `text` hold in the window; the engine reads only some
  // features and takes the others (a colour scheme) as always holding.
  mediaHolds(text) {
    const env = this.environment();
    return !env || evaluateMedia(text, env);
  }

  // The wrappers inside media `text` that hold (the engine reads them
  // only without a window).
  within(wrappers, text) {
    return this.environment() ? wrappers : [...wrappers, `@media ${text}`];
  }

  environment() {
    return this.context.media ? this.context.media() : null;
  }

  emit(text, wrappers, layer, out, important = null) {
    if (important) this.emit(important, wrappers, layer, null);
    if (this.context.keep && !this.context.keep(text)) return;
    let whole = text;
    for (let i = wrappers.length - 1; i >= 0; i--) {
      whole = `${wrappers[i]} {\n${whole}\n}`;
    }
    if (layer) {
      if (this.media) whole = `@media ${this.media} {\n${whole}\n}`;
      (out ? this.layered : this.importantLayered).push({ layer, text: whole });
    }
    else out.push(whole);
  }

  // A rule's text with what the engine cannot read resolved: math
  // functions, colour forms and gradients.
  math(text) {
    const resolved = this.base && this.context.resolve
      ? absoluteUrls(text, this.base, this.context.resolve) : text;
    return engineLonghands(plainRuleColors(hasMath(resolved) ?
      resolveMath(resolved, this.context.math()) : resolved));
  }

  // `style`'s declarations as text, each var() that reads only what
  // every element shares resolved (see layout-variables.js).
  declarations(style) {
    const resolve = this.context.variables && this.context.variables.resolve;
    const out = [];
    for (let i = 0; i < style.length; i++) {
      const name = style.item(i);
      let value = style.getPropertyValue(name);
      if (resolve && !name.startsWith('--') && value.includes('var(')) {
        value = resolve(value) ?? value;
      }
      const important = style.getPropertyPriority(name) === 'important';
      out.push(`${name}: ${value}${important ? ' !important' : ''}`);
    }
    return out.join('; ');
  }

  // A style rule's text ([normal, important]: a layered rule's important
  // declarations apart, the rest null).
  styleRule(rule, scopes, layer) {
    let selector = rule.selectorText;
    if (this.scope) {
      selector = selectorParts(selector).map(this.scope).filter(Boolean)
        .join(', ');
      if (!selector) return ['', null];
    }
    if (scopes.length) {
      const prefix = scopes.join(' ');
      selector = selectorParts(selector).map((part) => `${prefix} ${part}`).join(', ');
    }
    const style = rule.style;
    const nested = rule.cssRules && rule.cssRules.length;
    if (layer && !nested) {
      const normal = [];
      const important = [];
      for (let i = 0; i < style.length; i++) {
        const name = style.item(i);
        let value = style.getPropertyValue(name);
        const resolve = this.context.variables &&
          this.context.variables.resolve;
        if (resolve && !name.startsWith('--') && value.includes('var(')) {
          value = resolve(value) ?? value;
        }
        const text = `${name}: ${value}`;
        if (style.getPropertyPriority(name) === 'important') {
          important.push(`${text} !important`);
        } else {
          normal.push(text);
        }
      }
      const text = (list) => engineRule(
        `${selector} { ${this.math(list.join('; '))} }`);
      return [text(normal), important.length ? text(important) : null];
    }
    // A plain rule reading custom properties: its declarations written
    // one by one, with what they read.
    const reads = !nested && this.context.variables &&
      style.cssText.includes('var(');
    if (!scopes.length && !reads && !this.scope) {
      return [engineRule(this.math(rule.cssText)), null];
    }
    const text = reads ? this.declarations(style) : style.cssText;
    return [engineRule(`${selector} { ${this.math(text)} }`), null];
  }

  rules(sheet, wrappers, layer, scopes, out, seen, depth) {
    if (!sheet || seen.has(sheet)) return;
    seen.add(sheet);
    let rules;
    try {
      rules = sheet.cssRules;
    } catch {
      return;
    }
    // A linked or imported sheet's references are relative to it.
    const outer = this.base;
    this.base = sheet.href || outer;
    this.list(rules, wrappers, layer, scopes, out, seen, depth);
    this.base = outer;
  }

  list(rules, wrappers, layer, scopes, out, seen, depth) {
    for (const rule of rules) {
      const type = typeOf(rule);
      if (type === 'CSSImportRule') {
        if (depth >= kMaxImportDepth) continue;
        const media = rule.media && rule.media.mediaText;
        if (media && !this.mediaHolds(media)) continue;
        const inner = rule.layerName === null || rule.layerName === undefined
          ? layer : this.layers.declare(layer, rule.layerName);
        this.rules(rule.styleSheet, media ? this.within(wrappers, media)
          : wrappers, inner, scopes, out, seen, depth + 1);
      } else if (type === 'CSSStyleRule') {
        const [normal, important] = this.styleRule(rule, scopes, layer);
        if (normal) this.emit(normal, wrappers, layer, out, important);
      } else if (type === 'CSSMediaRule') {
        if (!this.mediaHolds(rule.media.mediaText)) continue;
        this.list(rule.cssRules, this.within(wrappers, rule.media.mediaText),
          layer, scopes, out, seen, depth);
      } else if (type === 'CSSSupportsRule') {
        if (supportsCondition(rule.conditionText)) {
          this.list(rule.cssRules, wrappers, layer, scopes, out, seen, depth);
        }
      } else if (type === 'CSSLayerStatementRule') {
        for (const name of rule.nameList) this.layers.declare(layer, name);
      } else if (type === 'CSSLayerBlockRule') {
        this.list(rule.cssRules, wrappers, this.layers.declare(layer, rule.name),
          scopes, out, seen, depth);
      } else if (type === 'CSSContainerRule') {
        this.container(rule, wrappers, layer, scopes, out, seen, depth);
      } else {
        this.emit(engineRule(rule.cssText), wrappers, layer, out);
      }
    }
  }

  container(rule, wrappers, layer, scopes, out, seen, depth) {
    const containers = this.context.containers();
    if (!containers) {
      this.pendingContainers = true;
      return;
    }
    const name = rule.containerName || '';
    for (const container of containers) {
      if (!namesContainer(container.names, name)) continue;
      const height = container.type === 'size' ? container.height : null;
      if (!evaluateContainer(rule.containerQuery || '', container.width, height)) {
        continue;
      }
      this.list(rule.cssRules, wrappers, layer,
        [...scopes, `[${container.attribute}="${container.index}"]`], out, seen,
        depth);
    }
  }
}

// The size containers among a laid-out document's elements, with their
// content boxes: { index, attribute, type, names, width, height }.
export function sizeContainers(layout, styleOf, attribute) {
  const out = [];
  if (!layout || !layout.boxes || !layout.elements) return out;
  layout.elements.forEach((element, index) => {
    const at = index * kNumbers;
    if (at + kNumbers > layout.boxes.length || layout.boxes[at + 2] < 0) return;
    const style = styleOf(element);
    if (!style) return;
    const type = String(style.getPropertyValue('container-type')).trim();
    if (!isContainerType(type)) return;
    const px = (name) => parseFloat(style.getPropertyValue(name)) || 0;
    const b = layout.boxes;
    out.push({ index, attribute, type,
      names: style.getPropertyValue('container-name'),
      width: Math.max(0, b[at + 2] - b[at + 4] - b[at + 6] -
        px('padding-left') - px('padding-right')),
      height: Math.max(0, b[at + 3] - b[at + 5] - b[at + 7] -
        px('padding-top') - px('padding-bottom')) });
  });
  return out;
}
