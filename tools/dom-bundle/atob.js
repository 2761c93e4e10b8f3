// The base64 decoder the entity tables of the HTML parser use.
// A bare V8 context has none; it must exist before those tables are built.
if (typeof globalThis.atob !== 'function') {
  const alphabet =
    'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  globalThis.atob = (text) => {
    const clean = String(text).replace(/[\t\n\f\r =]/g, '');
    let out = '';
    let bits = 0;
    let value = 0;
    for (const c of clean) {
      const index = alphabet.indexOf(c);
      if (index < 0) throw new Error('atob: not base64');
      value = (value << 6) | index;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += String.fromCharCode((value >> bits) & 0xff);
      }
    }
    return out;
  };
}
