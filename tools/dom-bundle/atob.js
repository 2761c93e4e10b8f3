// The base64 decoder the entity tables of the HTML parser use.
// A bare V8 context has none; it must exist before those tables are built.
// Decodes by the forgiving-base64 rules: ASCII whitespace is skipped, one
// or two '=' may end a text whose length is a multiple of four, and any
// other text that is no base64 throws.
if (typeof globalThis.atob !== 'function') {
  const alphabet =
    'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  globalThis.atob = (text) => {
    let clean = String(text).replace(/[\t\n\f\r ]+/g, '');
    if (clean.length % 4 === 0) clean = clean.replace(/={1,2}$/, '');
    if (clean.length % 4 === 1) throw new Error('atob: not base64');
    let out = '';
    let bits = 0;
    let value = 0;
    for (const c of clean) {
      const index = alphabet.indexOf(c);
      if (index < 0) throw new Error('atob: not base64');
      value = ((value << 6) | index) & 0xffffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += String.fromCharCode((value >> bits) & 0xff);
      }
    }
    return out;
  };
}
