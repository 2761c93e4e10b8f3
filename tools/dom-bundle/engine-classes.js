// Class names as the layout engine can match them. Its selector reader
// knows no escapes, so a class holding `:`, `/`, `.`, `[` or the like (as
// utility-class sheets write: `.md\:flex`, `.py-1\.5`, `.w-1\/2`) never
// matched. Such a name is written, in the markup's class attributes and in
// the sheets' selectors alike, as a plain one: a prefix no page uses, then
// its characters with every one outside letters, digits and `-` as
// `_<hex>_`.
const kPrefix = 'vireo--';
const kPlain = /^-?[A-Za-z_][A-Za-z0-9_-]*$/;

function encoded(name) {
  let out = kPrefix;
  for (const c of name) {
    out += /[A-Za-z0-9-]/.test(c) ? c : `_${c.codePointAt(0).toString(16)}_`;
  }
  return out;
}

const engineName = (name) => (kPlain.test(name) ? name : encoded(name));

// A class attribute's value with each name as the engine matches it.
export function engineClassList(value) {
  if (kPlain.test(value)) return value;
  return value.split(/[\t\n\f\r ]+/).map((name) => (name ? engineName(name) : ''))
    .join(' ');
}

// A CSS identifier's escapes resolved.
function unescaped(text) {
  return text.replace(/\\(?:([0-9a-fA-F]{1,6})[\t\n\f\r ]?|([^\n]))/g,
    (all, hex, char) => (hex ? String.fromCodePoint(parseInt(hex, 16) || 0xFFFD)
      : char));
}

const kClassToken =
  /\.((?:[A-Za-z0-9_\u00A0-\uFFFF-]|\\(?:[0-9a-fA-F]{1,6}[\t\n\f\r ]?|[^\n]))+)/g;

// A rule's text with the class names of its selectors (the text before its
// first `{`) as the engine matches them.
export function engineClassSelectors(text) {
  const open = text.indexOf('{');
  const prelude = open < 0 ? text : text.slice(0, open);
  if (!prelude.includes('\\')) return text;
  const rewritten = prelude.replace(kClassToken,
    (all, name) => (name.includes('\\') ? '.' + engineName(unescaped(name)) : all));
  return open < 0 ? rewritten : rewritten + text.slice(open);
}
