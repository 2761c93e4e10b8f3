// Small TrueType fonts made for the checks: every printable ASCII
// character is one box glyph `advance` thousandths of an em wide (the
// box's ink from 0.1 em to advance - 0.1 em, 0.7 em tall), so a text's
// width tells which font drew it. Also their WOFF form.
const zlib = require('zlib');

const u16 = (n) => { const b = Buffer.alloc(2); b.writeUInt16BE(n & 0xffff); return b; };
const i16 = (n) => { const b = Buffer.alloc(2); b.writeInt16BE(n); return b; };
const u32 = (n) => { const b = Buffer.alloc(4); b.writeUInt32BE(n >>> 0); return b; };
const cat = (...parts) => Buffer.concat(parts.flat());
const pad4 = (b) => (b.length % 4 ? cat(b, Buffer.alloc(4 - (b.length % 4))) : b);

function checksum(table) {
  const padded = pad4(table);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + padded.readUInt32BE(i)) >>> 0;
  return sum;
}

function nameTable(family) {
  const names = [[1, family], [2, 'Regular'], [4, family], [6, family.replace(/\s/g, '')]];
  const strings = names.map(([, text]) => Buffer.from(text, 'utf16le').swap16());
  let offset = 0;
  const records = names.map(([id], i) => {
    const record = cat(u16(3), u16(1), u16(0x409), u16(id), u16(strings[i].length), u16(offset));
    offset += strings[i].length;
    return record;
  });
  return cat(u16(0), u16(names.length), u16(6 + 12 * names.length), records, strings);
}

function makeFont(family, advance, weight = 400) {
  const first = 0x20;
  const last = 0x7e;
  const glyphs = last - first + 2;  // .notdef and one per character
  const inkRight = advance - 100;
  const box = cat(i16(1), i16(100), i16(0), i16(inkRight), i16(700), u16(3), u16(0),
    Buffer.from([1, 1, 1, 1]), i16(100), i16(0), i16(inkRight - 100), i16(0),
    i16(0), i16(700), i16(0), i16(-700));
  const boxPadded = pad4(box);
  const glyf = cat(Array.from({ length: glyphs - 1 }, () => boxPadded));
  const loca = cat(u16(0), Array.from({ length: glyphs }, (_, i) =>
    u16((i * boxPadded.length) / 2)));
  const tables = {
    'OS/2': cat(u16(1), i16(advance), u16(weight), u16(5), u16(0),
      Array.from({ length: 10 }, () => i16(0)), i16(0), Buffer.alloc(10),
      Buffer.alloc(16), Buffer.from('NONE'), u16(weight >= 700 ? 0x20 : 0x40),
      u16(first), u16(last), i16(800), i16(-200), i16(0), u16(800), u16(200),
      u32(1), u32(0)),
    cmap: cat(u16(0), u16(1), u16(3), u16(1), u32(12),
      u16(4), u16(32), u16(0), u16(4), u16(4), u16(1), u16(0),
      u16(last), u16(0xffff), u16(0), u16(first), u16(0xffff),
      u16(1 - first), u16(1), u16(0), u16(0)),
    glyf,
    head: cat(u32(0x00010000), u32(0x00010000), u32(0), u32(0x5f0f3cf5), u16(0x000b),
      u16(1000), Buffer.alloc(16), i16(0), i16(0), i16(advance), i16(700),
      u16(weight >= 700 ? 1 : 0), u16(8), i16(2), i16(0), i16(0)),
    hhea: cat(u32(0x00010000), i16(800), i16(-200), i16(0), u16(advance), i16(0),
      i16(100), i16(inkRight), i16(1), i16(0), i16(0), Buffer.alloc(8), i16(0),
      u16(glyphs)),
    hmtx: cat(u16(advance), i16(0), Array.from({ length: glyphs - 1 }, () =>
      cat(u16(advance), i16(100)))),
    loca,
    maxp: cat(u32(0x00010000), u16(glyphs), u16(4), u16(1), u16(0), u16(0), u16(2),
      Buffer.alloc(16)),
    name: nameTable(family),
    post: cat(u32(0x00030000), u32(0), i16(-100), i16(50), u32(0), Buffer.alloc(16)),
  };
  const tags = Object.keys(tables).sort();
  const count = tags.length;
  const power = 2 ** Math.floor(Math.log2(count));
  let offset = 12 + 16 * count;
  const records = [];
  const bodies = [];
  for (const tag of tags) {
    const table = tables[tag];
    records.push(cat(Buffer.from(tag.padEnd(4)), u32(checksum(table)), u32(offset),
      u32(table.length)));
    bodies.push(pad4(table));
    offset += pad4(table).length;
  }
  const font = cat(u32(0x00010000), u16(count), u16(power * 16),
    u16(Math.log2(power)), u16(count * 16 - power * 16), records, bodies);
  return { font, tables, tags };
}

// The font's tables, each deflated, behind a WOFF header.
function woffOf({ font, tables, tags }) {
  const entries = tags.map((tag) => {
    const table = tables[tag];
    const packed = zlib.deflateSync(table);
    return { tag, table, data: packed.length < table.length ? packed : table };
  });
  let offset = 44 + 20 * entries.length;
  const directory = [];
  const bodies = [];
  for (const entry of entries) {
    directory.push(cat(Buffer.from(entry.tag.padEnd(4)), u32(offset),
      u32(entry.data.length), u32(entry.table.length), u32(checksum(entry.table))));
    bodies.push(pad4(entry.data));
    offset += pad4(entry.data).length;
  }
  return cat(Buffer.from('wOFF'), u32(0x00010000), u32(offset), u16(entries.length),
    u16(0), u32(font.length), u16(1), u16(0), u32(0), u32(0), u32(0), u32(0), u32(0),
    directory, bodies);
}

module.exports = { makeFont: (...args) => makeFont(...args).font,
  makeWoff: (...args) => woffOf(makeFont(...args)) };
