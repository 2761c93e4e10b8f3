// Editing and tree-querying members web code uses, seen by a page in a
// real renderer: template contents, range geometry and the caret under a
// point, scrolling into view, XPath, node filters and iterators, XML
// serialisation, the composition and clipboard events, adopted sheets
// (computed and painted) and the editing commands with the clipboard.
// Each probe runs in the page's main world
// (and a context-isolated preload checks them in its world) and must give
// its expected value.
// Prints "FAILED <name>: <why>" for each that does not hold, then exits 1.
const path = require('path');
const { app, clipboard, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

// [name, expression (a page script's value), expected]
const templateProbes = [
  ['template children', `(() => { const t = document.getElementById('rows');
    return [t.children.length, t.childNodes.length, t.content.childNodes.length,
      t.content.firstElementChild.className,
      document.querySelectorAll('.row, b').length]; })()`,
  [0, 0, 2, 'row', 0]],
  ['template markup', `(() => { const t = document.getElementById('rows');
    return [t.innerHTML.startsWith('<li class="row">'),
      document.body.innerHTML.includes('<template id="inner"><b>deep</b></template>')]; })()`,
  [true, true]],
  ['template innerHTML write', `(() => { const t = document.createElement('template');
    t.innerHTML = '<i>1</i><template><u>2</u></template>';
    return [t.childNodes.length, t.content.childNodes.length,
      t.content.lastChild.content.firstChild.localName, t.innerHTML]; })()`,
  [0, 2, 'u', '<i>1</i><template><u>2</u></template>']],
  ['template clone and import', `(() => { const t = document.getElementById('rows');
    const copy = t.cloneNode(true);
    const holder = document.createElement('div'); holder.appendChild(t.cloneNode(true));
    const deep = holder.cloneNode(true).firstChild;
    const imported = document.importNode(t.content, true);
    return [copy.content.childNodes.length, copy.content !== t.content,
      deep.content.querySelector('template').content.textContent,
      imported.firstChild.ownerDocument === document,
      imported.querySelector('span').ownerDocument === document,
      t.content.childNodes.length, t.cloneNode(false).content.childNodes.length]; })()`,
  [2, true, 'deep', true, true, 2, 0]],
  ['template parsed by innerHTML', `(() => { const d = document.createElement('div');
    d.innerHTML = '<template><p>x</p></template>';
    return [d.querySelectorAll('p').length, d.firstChild.content.firstChild.textContent,
      d.firstChild.content.firstChild.ownerDocument === document]; })()`,
  [0, 'x', true]],
  ['DOMParser template', `(() => {
    const doc = new DOMParser().parseFromString('<template><a>1</a></template>', 'text/html');
    const t = doc.querySelector('template');
    return [t.childNodes.length, t.content.childNodes.length]; })()`,
  [0, 1]],
];

const geometryProbes = [
  ['range of a word', `(() => { const text = document.getElementById('line').firstChild;
    const r = document.createRange(); r.setStart(text, 6); r.setEnd(text, 11);
    const rects = r.getClientRects(); const b = r.getBoundingClientRect();
    const all = document.createRange(); all.selectNodeContents(text);
    const whole = all.getBoundingClientRect();
    const box = document.getElementById('line').getBoundingClientRect();
    return [rects.length, b.width > 20 && b.width < 80, b.left > whole.left + 20,
      b.right < whole.right, Math.abs(whole.left - box.left) <= 1, b.top === whole.top,
      b.height > 10]; })()`,
  [1, true, true, true, true, true, true]],
  ['range over lines', `(() => { const text = document.getElementById('wrap').firstChild;
    const r = document.createRange(); r.selectNodeContents(text);
    const rects = [...r.getClientRects()];
    const tops = rects.map((x) => x.top);
    return [rects.length >= 3, tops.every((t, i) => i === 0 || t > tops[i - 1]),
      rects.every((x) => x.width > 0 && x.width <= 121)]; })()`,
  [true, true, true]],
  ['collapsed range', `(() => { const text = document.getElementById('line').firstChild;
    const r = document.createRange(); r.setStart(text, 5); r.setEnd(text, 5);
    const rects = r.getClientRects();
    const word = document.createRange(); word.setStart(text, 0); word.setEnd(text, 5);
    return [rects.length, rects[0].width,
      Math.abs(rects[0].left - word.getBoundingClientRect().right) <= 1,
      r.getBoundingClientRect().height > 10]; })()`,
  [1, 0, true, true]],
  ['element range', `(() => { const r = document.createRange();
    r.selectNode(document.getElementById('line'));
    const box = document.getElementById('line').getBoundingClientRect();
    const b = r.getBoundingClientRect();
    return [b.left === box.left, b.top === box.top, b.width === box.width]; })()`,
  [true, true, true]],
  ['caret from point', `(() => { const text = document.getElementById('line').firstChild;
    const r = document.createRange(); r.setStart(text, 6); r.setEnd(text, 6);
    const at = r.getBoundingClientRect();
    const p = document.caretPositionFromPoint(at.left + 1, at.top + 4);
    const q = document.caretRangeFromPoint(at.left - 1, at.top + 4);
    return [p.offsetNode === text, p.offset, q.startContainer === text, q.startOffset,
      q.collapsed, p instanceof CaretPosition, typeof p.getClientRect().left,
      document.caretPositionFromPoint(5000, 5000)]; })()`,
  [true, 6, true, 6, true, true, 'number', null]],
  ['scrollIntoView', `(() => { const heard = [];
    document.addEventListener('scroll', () => heard.push(scrollY), { once: true });
    document.getElementById('far').scrollIntoView();
    const top = [scrollY, document.getElementById('far').getBoundingClientRect().top];
    document.getElementById('far').scrollIntoView({ block: 'end' });
    const end = innerHeight - document.getElementById('far').getBoundingClientRect().bottom;
    document.getElementById('far').scrollIntoView({ block: 'nearest' });
    const nearest = scrollY;
    document.getElementById('line').scrollIntoView(false);
    return [top, heard, end, nearest === scrollY || nearest > 0, scrollY]; })()`,
  [[2000, 0], [2000], 0, true, 0]],
];

const queryProbes = [
  ['xpath result types', `(() => { const e = (x, t, n = document) => document.evaluate(x, n, null, t, null);
    const snap = e('//P[@id] | //li', XPathResult.ORDERED_NODE_SNAPSHOT_TYPE);
    const it = e('//p', XPathResult.ANY_TYPE); const ids = []; let n;
    while ((n = it.iterateNext())) ids.push(n.id);
    return [snap.snapshotLength, snap.snapshotItem(0).id, snap.snapshotItem(9),
      e('count(//p)', 0).resultType, e('count(//p)', 0).numberValue,
      e('string(//p[@id="line"])', 0).stringValue, e('//p', XPathResult.BOOLEAN_TYPE).booleanValue,
      it.resultType, ids, e('//p', 9).singleNodeValue.id,
      e('./text()', 2, document.getElementById('far')).stringValue,
      e('//li', 7).snapshotLength, XPathResult.FIRST_ORDERED_NODE_TYPE]; })()`,
  [2, 'line', null, 1, 2, 'Hello world again', true, 4, ['line', 'wrap'], 'line', 'far away', 0, 9]],
  ['xpath evaluator and errors', `(() => { const attempt = (f) => { try { return f(); } catch (e) { return e.name; } };
    const ev = new XPathEvaluator(); const expr = ev.createExpression('//div[@id=$x]');
    const made = document.createExpression('id("far") | //div[@id="far"]');
    const it = document.evaluate('//p', document, null, 5, null);
    document.body.appendChild(document.createElement('i')).remove();
    return [expr instanceof XPathExpression, made.evaluate(document, 7, null).snapshotLength,
      document.createNSResolver(document.body) === document.body,
      attempt(() => document.evaluate('//[', document)),
      attempt(() => document.evaluate('count(//p)', document, null, 7, null)),
      attempt(() => document.evaluate('//p', document, null, 2, null).numberValue),
      attempt(() => document.evaluate('//x:p', document, null, 7, null)),
      it.invalidIteratorState, attempt(() => it.iterateNext()),
      document.evaluate('//x:p', document, (p) => p === 'x' ? 'http://www.w3.org/1999/xhtml' : null, 7, null).snapshotLength]; })()`,
  [true, 1, true, 'SyntaxError', 'TypeError', 'TypeError', 'NamespaceError', true, 'InvalidStateError', 2]],
  ['node filters', `(() => { const texts = []; const w = document.createTreeWalker(document.getElementById('wrap'), NodeFilter.SHOW_TEXT);
    while (w.nextNode()) texts.push(w.currentNode.data.slice(0, 5));
    const it = document.createNodeIterator(document.body, NodeFilter.SHOW_ELEMENT,
      { acceptNode: (n) => n.localName === 'p' ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP });
    const ps = []; let n; while ((n = it.nextNode())) ps.push(n.id);
    const back = it.previousNode().id;
    const all = document.createNodeIterator(document, NodeFilter.SHOW_ALL, (x) => x.nodeType === 10 ? 1 : 3);
    const box = document.createElement('div'); box.innerHTML = '<i id="a"></i><i id="b"></i><i id="c"></i>';
    const moving = document.createNodeIterator(box, NodeFilter.SHOW_ELEMENT);
    moving.nextNode(); moving.nextNode(); box.querySelector('#a').remove();
    const afterRemoval = [moving.referenceNode === box, moving.nextNode().id];
    box.querySelector('#b').remove();
    afterRemoval.push(moving.referenceNode.id, moving.pointerBeforeReferenceNode);
    return [texts, ps, back, it instanceof NodeIterator, all.nextNode().nodeType,
      NodeFilter.SHOW_ELEMENT, NodeFilter.FILTER_REJECT, NodeFilter.SHOW_COMMENT, afterRemoval]; })()`,
  [['alpha'], ['line', 'wrap'], 'wrap', true, 10, 1, 2, 128, [true, 'b', '', false]]],
  ['XMLSerializer', `(() => { const s = new XMLSerializer(); const d = document.createElement('div');
    d.innerHTML = '<br><span title="a&quot;b">x &amp; y</span>';
    const xml = new DOMParser().parseFromString('<r xmlns:q="urn:q"><q:a/></r>', 'application/xml');
    const attempt = (f) => { try { return f(); } catch (e) { return e.name; } };
    return [s.serializeToString(d), s.serializeToString(document.createTextNode('<&>')),
      attempt(() => s.serializeToString({}))]; })()`,
  ['<div xmlns="http://www.w3.org/1999/xhtml"><br /><span title="a&quot;b">x &amp; y</span></div>',
    '&lt;&amp;&gt;', 'TypeError']],
  ['event classes', `(() => { const c = new CompositionEvent('compositionend', { data: 'ka', bubbles: true });
    const dt = new DataTransfer(); dt.setData('text/plain', 'clip');
    const p = new ClipboardEvent('paste', { clipboardData: dt, cancelable: true });
    let heard = null; document.addEventListener('paste', (e) => { heard = e.clipboardData.getData('text/plain'); }, { once: true });
    document.dispatchEvent(p);
    return [c.data, c instanceof UIEvent, c.bubbles, p.clipboardData === dt, heard,
      new ClipboardEvent('copy').clipboardData, typeof TouchEvent, typeof DragEvent]; })()`,
  ['ka', true, true, true, 'clip', null, 'undefined', 'function']],
];

const sheetProbes = [
  ['adopted sheets', `(() => { const p = document.getElementById('line');
    const attempt = (f) => { try { f(); return 'ok'; } catch (e) { return e.name; } };
    const before = [getComputedStyle(p).color, p.getBoundingClientRect().width];
    const sheet = new CSSStyleSheet();
    sheet.replaceSync('#line { color: rgb(255, 0, 0); padding-left: 40px } #swatch { background: rgb(0, 0, 255) }');
    document.adoptedStyleSheets = [sheet];
    const adopted = [getComputedStyle(p).color, p.getBoundingClientRect().width,
      document.adoptedStyleSheets.length, document.adoptedStyleSheets[0] === sheet,
      document.styleSheets.length];
    sheet.insertRule('#line { color: rgb(0, 128, 0) }', 1);
    const changed = getComputedStyle(p).color;
    const root = document.getElementById('host').attachShadow({ mode: 'open' });
    root.adoptedStyleSheets = [sheet];
    const list = document.adoptedStyleSheets;
    const extra = new CSSStyleSheet(); extra.replaceSync('#line { color: rgb(0, 0, 255) }');
    list.push(extra);
    const pushed = [getComputedStyle(p).color, document.adoptedStyleSheets === list,
      list.length, attempt(() => list.push({})), list.length];
    list.pop();
    return [before, adopted, changed, pushed, getComputedStyle(p).color,
      root.adoptedStyleSheets.length,
      attempt(() => { document.adoptedStyleSheets = [document.styleSheets[0]]; }),
      attempt(() => { document.adoptedStyleSheets = [{}]; }),
      attempt(() => { document.adoptedStyleSheets = 5; }),
      document.adoptedStyleSheets.length]; })()`,
  [['rgb(0, 0, 0)', 600], ['rgb(255, 0, 0)', 640, 1, true, 1], 'rgb(0, 128, 0)',
    ['rgb(0, 0, 255)', true, 2, 'TypeError', 2], 'rgb(0, 128, 0)', 1,
    'NotAllowedError', 'TypeError', 'TypeError', 1]],
];

const commandProbes = [
  ['commands in a field', `(() => { const field = document.getElementById('field');
    const heard = []; const note = (e) => heard.push([e.type, e.inputType, e.data]);
    field.addEventListener('beforeinput', note); field.addEventListener('input', note);
    field.focus();
    const values = [document.execCommand('insertText', false, 'Z'), field.value];
    document.execCommand('delete'); values.push(field.value);
    document.execCommand('forwardDelete'); values.push(field.value);
    document.execCommand('selectAll'); document.execCommand('insertText', false, 'xy');
    values.push(field.value);
    const stop = (e) => e.preventDefault(); field.addEventListener('beforeinput', stop);
    values.push(document.execCommand('insertText', false, 'q'), field.value);
    field.removeEventListener('beforeinput', stop);
    field.removeEventListener('beforeinput', note); field.removeEventListener('input', note);
    return [values, heard.slice(0, 6)]; })()`,
  [[true, 'abcZ', 'abc', 'abc', 'xy', true, 'xy'],
    [['beforeinput', 'insertText', 'Z'], ['input', 'insertText', 'Z'],
      ['beforeinput', 'deleteContentBackward', null], ['input', 'deleteContentBackward', null],
      ['beforeinput', 'deleteContentForward', null], ['beforeinput', 'insertText', 'xy']]]],
  ['commands in editable content', `(() => { const ed = document.getElementById('ed');
    const heard = []; ed.addEventListener('input', (e) => heard.push(e.inputType));
    ed.focus(); const sel = getSelection(); sel.collapse(ed.firstChild, 5);
    const out = [document.execCommand('insertText', false, '!'), ed.innerHTML];
    document.execCommand('delete'); out.push(ed.textContent);
    document.execCommand('forwardDelete'); out.push(ed.textContent);
    const r = document.createRange(); r.setStart(ed.firstChild, 0); r.setEnd(ed.firstChild, 5);
    sel.removeAllRanges(); sel.addRange(r);
    out.push(document.queryCommandState('bold'), document.execCommand('bold'), ed.innerHTML,
      document.queryCommandState('bold'));
    document.execCommand('bold'); out.push(ed.textContent, ed.querySelector('b'));
    out.push(document.execCommand('italic'), ed.querySelector('i').textContent);
    return [out, heard]; })()`,
  [[true, 'hello! world', 'hello world', 'helloworld', false, true, '<b>hello</b>world', true,
    'helloworld', null, true, 'hello'],
  ['insertText', 'deleteContentBackward', 'deleteContentForward', 'formatBold', 'formatBold',
    'formatItalic']]],
  ['command queries and refusals', `(() => { let copies = 0;
    document.addEventListener('copy', () => copies++);
    document.getElementById('field').focus();
    return [document.queryCommandSupported('bold'), document.queryCommandSupported('insertText'),
      document.queryCommandSupported('frobnicate'), document.queryCommandEnabled('paste'),
      document.execCommand('paste'), document.execCommand('copy'), document.execCommand('cut'),
      copies, document.execCommand('frobnicate'), document.getElementById('field').value,
      document.queryCommandEnabled('insertText'), document.queryCommandEnabled('bold')]; })()`,
  [true, true, false, false, false, false, false, 0, false, 'xy', true, false]],
];

async function clipboardChecks(frame) {
  clipboard.writeText('before');
  const copied = await frame.runScriptInWindow(`(() => {
    const ed = document.getElementById('ed'); ed.focus();
    const r = document.createRange(); r.setStart(ed.lastChild, 0); r.setEnd(ed.lastChild, 5);
    getSelection().removeAllRanges(); getSelection().addRange(r);
    let heard = null; document.addEventListener('copy', (e) => { heard = [e.constructor.name,
      e.clipboardData instanceof DataTransfer, e.target === ed]; }, { once: true });
    return [document.execCommand('copy'), heard]; })()`, true);
  for (let i = 0; i < 100 && clipboard.readText() !== 'world'; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect('copy in a gesture', [copied, clipboard.readText()],
    [[true, ['ClipboardEvent', true, true]], 'world']);
  const custom = await frame.runScriptInWindow(`(() => {
    document.addEventListener('copy', (e) => { e.clipboardData.setData('text/plain', 'custom');
      e.preventDefault(); }, { once: true });
    return document.execCommand('copy'); })()`, true);
  for (let i = 0; i < 100 && clipboard.readText() !== 'custom'; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect('copy of a listener\'s data', [custom, clipboard.readText()], [true, 'custom']);
  const cut = await frame.runScriptInWindow(`(() => {
    const field = document.getElementById('field'); field.focus();
    document.execCommand('selectAll');
    return [document.execCommand('cut'), field.value]; })()`, true);
  for (let i = 0; i < 100 && clipboard.readText() !== 'xy'; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect('cut in a gesture', [cut, clipboard.readText()], [[true, ''], 'xy']);
}

// The ARGB colour at (x, y) of a native image.
function pixelHex(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return '0x' + (((bytes[i + 3] << 24) | (bytes[i + 2] << 16) |
    (bytes[i + 1] << 8) | bytes[i]) >>> 0).toString(16).toUpperCase();
}

async function runProbes(frame, probes, prefix = '') {
  for (const [name, script, expected] of probes) {
    let actual;
    try {
      actual = await frame.runScriptInWindow(script);
    } catch (error) {
      actual = `threw ${error && error.message}`;
    }
    expect(prefix + name, actual, expected);
  }
}

async function main() {
  const window = new WebPageWindow({ show: false, width: 800, height: 600 });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'editing.html'), {});
  });
  const frame = window.webContents.mainFrame;
  await runProbes(frame, templateProbes);
  await runProbes(frame, geometryProbes);
  await runProbes(frame, queryProbes);
  await runProbes(frame, sheetProbes);
  const painted = await window.webContents.capturePage({ x: 700, y: 500, width: 40, height: 40 });
  expect('adopted sheet painted', pixelHex(painted, 10, 10), '0xFF0000FF');
  await runProbes(frame, commandProbes);
  await clipboardChecks(frame);
  window.destroy();

  // A context-isolated preload's world has the members with classes of its
  // own.
  const reported = new Promise((resolve) =>
    ipc.once('editing-world', (event, report) => resolve(report)));
  const isolated = new WebPageWindow({ show: false, width: 800, height: 600,
    webPreferences: { contextIsolation: true,
      preload: path.join(__dirname, 'preload.js') } });
  isolated.webContents.loadPage(
    'file://' + path.join(__dirname, 'pages', 'editing.html'), {});
  expect('isolated world', await reported, { seen: [0, true, true, false,
    false, true, '<br xmlns="http://www.w3.org/1999/xhtml" />', 1, 'function',
    'function', true, 'object'] });
  isolated.destroy();

  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
}

app.whenReady().then(main);
