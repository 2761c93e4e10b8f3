// A selector the engine cannot read or match, or one with nothing in it,
// is a SyntaxError DOMException, as querySelector, matches and closest
// throw it (a browser's matching never throws).
export function readSelector(selectors, run) {
  if (/\S/.test(String(selectors))) {
    try {
      return run();
    } catch (error) {
      if (error instanceof globalThis.DOMException) throw error;
    }
  }
  throw new globalThis.DOMException(
    `'${selectors}' is not a valid selector.`, 'SyntaxError');
}
