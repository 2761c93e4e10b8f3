// A sheet's url() references made absolute against the sheet's own URL:
// the layout reads every sheet as a style element of the document, whose
// references resolve against the document. References with a scheme (data:,
// blob:, a gradient's) and fragments stay as written.
const kUrl = /url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^"'()\s]*))\s*\)/gi;
const kScheme = /^[a-z][a-z0-9+.-]*:/i;

// `text` with its relative url() references resolved by `resolve(value,
// base)` (null: kept as written).
export function absoluteUrls(text, base, resolve) {
  if (!base || !/url\(/i.test(text)) return text;
  return text.replace(kUrl, (whole, double, single, bare) => {
    const value = (double ?? single ?? bare ?? '').replace(/\\(.)/g, '$1');
    if (!value || value.startsWith('#') || kScheme.test(value)) return whole;
    const resolved = resolve(value, base);
    return resolved ? `url("${resolved.replace(/["\\]/g, '\\$&')}")` : whole;
  });
}

const kNamingSheets = new WeakMap();
function sheetNamesUrls(sheet, depth) {
  let rules;
  try {
    rules = sheet.cssRules;
  } catch {
    return false;
  }
  if (!rules) return false;
  // Kept per sheet while its rule count stays.
  const known = kNamingSheets.get(sheet);
  if (known && known.count === rules.length) return known.names;
  let names = false;
  try {
    for (const rule of rules) {
      names = rule.styleSheet && depth < 16
        ? sheetNamesUrls(rule.styleSheet, depth + 1)
        : /url\(/i.test(String(rule.cssText));
      if (names) break;
    }
  } catch {
    names = false;
  }
  kNamingSheets.set(sheet, { count: rules.length, names });
  return names;
}

// Whether any of `sheets` (their imports too) or a style attribute of
// `document` names a url(): only then may a box show a background image.
export function namesUrls(document, sheets) {
  for (const sheet of sheets) {
    if (sheetNamesUrls(sheet, 0)) return true;
  }
  return !!document.querySelector('[style*="url("]');
}
