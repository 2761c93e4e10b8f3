// A custom element's name as the standard gives it: lower case, a hyphen,
// and none of the names SVG and MathML reserve.
const kReservedCustomNames = new Set([
  'annotation-xml', 'color-profile', 'font-face', 'font-face-src',
  'font-face-uri', 'font-face-format', 'font-face-name', 'missing-glyph',
]);
const kCustomNameChars = new RegExp(
  '^[a-z][-._0-9a-z\\u00B7\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u037D' +
  '\\u037F-\\u1FFF\\u200C\\u200D\\u203F\\u2040\\u2070-\\u218F' +
  '\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD' +
  '\\u{10000}-\\u{EFFFF}]*$', 'u');

export function isValidCustomElementName(name) {
  return name.includes('-') && kCustomNameChars.test(name) &&
    !kReservedCustomNames.has(name);
}
