// Bundles the page document (entry.js and the DOM library) into one ASCII
// script for a bare V8 context. Usage: node build.mjs OUTPUT.js
//
// Every window and frame runs the bundle's top level in a fresh context, so
// parts the library builds eagerly and a page rarely needs are made on first
// use here. Each rewrite must find its text: a library update that moves it
// fails the build instead of silently losing the saving.
import { build } from 'esbuild';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error('usage: node build.mjs OUTPUT.js');
  process.exit(2);
}

const rewrites = [
  {
    // Processing instructions (document-facts.js) are copied, serialized
    // and moved as comments are; `className` is class-name.js's.
    file: /linkedom[\\/]esm[\\/]interface[\\/]element\.js$/,
    from: [
      '  get className() { return this.classList.value; }\n  set className(value) {\n    const {classList} = this;\n    classList.clear();\n    classList.add(...(String(value).split(/\\s+/)));\n  }',
      'case TEXT_NODE:\n        case COMMENT_NODE:\n        case CDATA_SECTION_NODE:',
      'case TEXT_NODE:\n        case COMMENT_NODE:\n        case CDATA_SECTION_NODE:',
    ],
    to: [
      '  get className() { return vireoClassName(this); }\n  set className(value) { vireoSetClassName(this, value); }',
      'case TEXT_NODE:\n        case 7:\n        case COMMENT_NODE:\n        case CDATA_SECTION_NODE:',
      'case TEXT_NODE:\n        case 7:\n        case COMMENT_NODE:\n        case CDATA_SECTION_NODE:',
    ],
    prelude: `import { className as vireoClassName, setClassName as vireoSetClassName } from ${JSON.stringify(join(here, 'class-name.js'))};\n`,
  },
  {
    // `className` sets the class attribute once, as written (class-name.js),
    // and the class list follows each set of the attribute.
    // A new attribute goes after the element's others, in the order they
    // were set, as the parser puts them.
    file: /linkedom[\\/]esm[\\/]shared[\\/]attributes\.js$/,
    from: [
      "  if (name === 'class')\n    element.className = value;\n  moAttributes",
      '  knownSiblings(element, attribute, element[NEXT]);',
    ],
    to: [
      "  if (name === 'class')\n    vireoClassSet(element, value);\n  moAttributes",
      '  let vireoLast = element;\n' +
      '  while (vireoLast[NEXT] && vireoLast[NEXT].nodeType === 2)\n' +
      '    vireoLast = vireoLast[NEXT];\n' +
      '  knownSiblings(vireoLast, attribute, vireoLast[NEXT]);',
    ],
    prelude: `import { classAttributeSet as vireoClassSet } from ${JSON.stringify(join(here, 'class-name.js'))};\n`,
  },
  {
    file: /linkedom[\\/]esm[\\/]interface[\\/]attr\.js$/,
    from: '    this[CHANGED] = true;\n    if (ownerElement) {',
    to: '    this[CHANGED] = true;\n    if (ownerElement && name === "class")\n' +
      '      vireoClassSet(ownerElement, this[VALUE]);\n    if (ownerElement) {',
    prelude: `import { classAttributeSet as vireoClassSet } from ${JSON.stringify(join(here, 'class-name.js'))};\n`,
  },
  {
    file: /linkedom[\\/]esm[\\/]mixin[\\/]parent-node\.js$/,
    from: 'case TEXT_NODE:\n      case COMMENT_NODE:\n      case CDATA_SECTION_NODE:\n        node.remove();',
    to: 'case TEXT_NODE:\n      case 7:\n      case COMMENT_NODE:\n      case CDATA_SECTION_NODE:\n        node.remove();',
    prelude: '',
  },
  {
    // A custom event made without a detail has null for it.
    file: /linkedom[\\/]esm[\\/]interface[\\/]custom-event\.js$/,
    from: '    this.detail = eventInitDict.detail;',
    to: '    this.detail = eventInitDict.detail === undefined ? null\n' +
      '      : eventInitDict.detail;',
    prelude: '',
  },
  {
    // The entity tables are base64 texts turned into 16-bit arrays by a
    // script loop at the top level; the host does that natively.
    file: /htmlparser2[\\/]node_modules[\\/]entities[\\/]dist[\\/]esm[\\/]internal[\\/]decode-shared\.js$/,
    from: 'export function decodeBase64(input) {',
    to:
      'export function decodeBase64(input) {\n' +
      '  if (vireoNatives.base64ToUint16) return vireoNatives.base64ToUint16(input);',
    prelude: `import { natives as vireoNatives } from ${JSON.stringify(join(here, 'natives.js'))};\n`,
  },
  {
    // The CSS object model serves only a style element's `sheet`; its module
    // bodies (property tables, interface set-up) are most of the top level.
    // Required on first use instead, esbuild runs them then.
    file: /linkedom[\\/]esm[\\/]html[\\/]style-element\.js$/,
    from: "import {parse} from 'cssomnom/parse';",
    to: "const parse = (text) => require('cssomnom/parse').parse(text);",
    prelude: '',
  },
  {
    // Every insertion and attribute change reaches the custom-element
    // reactions; the page document hears of them there too (the links a
    // page script adds, or gives their rel or href once connected), and
    // the computed styles go stale.
    file: /linkedom[\\/]esm[\\/]interface[\\/]custom-element-registry\.js$/,
    from: [
      'export const attributeChangedCallback = (element, attributeName, oldValue, newValue) => {',
      'export const connectedCallback = element => {',
      'export const disconnectedCallback = element => {',
    ],
    to: [
      'export const attributeChangedCallback = (element, attributeName, oldValue, newValue) => {\n' +
      '  if (vireoHooks.changed) vireoHooks.changed(element, attributeName);\n' +
      '  if (vireoHooks.slots) vireoHooks.slots(element, null, attributeName);\n' +
      '  if (vireoHooks.attributeChanged) vireoHooks.attributeChanged(element, attributeName);',
      'export const connectedCallback = element => {\n' +
      '  if (vireoHooks.changed) vireoHooks.changed(element, null);\n' +
      '  if (vireoHooks.connected) vireoHooks.connected(element);',
      'export const disconnectedCallback = element => {\n' +
      '  if (vireoHooks.changed) vireoHooks.changed(null, null);\n' +
      '  if (vireoHooks.disconnected) vireoHooks.disconnected(element);',
    ],
    prelude: `import { hooks as vireoHooks } from ${JSON.stringify(join(here, 'hooks.js'))};\n`,
  },
  {
    // Every insertion, removal and text change reaches the mutation
    // observers of mutation-records.js, which stands in for the library's
    // module; the page document hears of them there too (the title).
    file: /linkedom[\\/]esm[\\/]interface[\\/]mutation-observer\.js$/,
    replacement: 'export { moCallback, attributeChangedCallback, ' +
      'MutationObserverClass } from ' +
      `${JSON.stringify(join(here, 'mutation-records.js'))};\n`,
  },
  {
    // New data is a character-data mutation with its old value.
    file: /linkedom[\\/]esm[\\/]interface[\\/]character-data\.js$/,
    from: '    this[VALUE] = String(value);\n    moCallback(this, this.parentNode);',
    to: '    const vireoOld = this[VALUE];\n    this[VALUE] = String(value);\n' +
      '    vireoCharacterData(this, vireoOld);',
    prelude: `import { characterDataChanged as vireoCharacterData } from ${JSON.stringify(join(here, 'mutation-records.js'))};\n`,
  },
  {
    // A customized built-in definition serves only elements of the local
    // name it extends (and an autonomous one none by `is`).
    file: /linkedom[\\/]esm[\\/]html[\\/]document\.js$/,
    from: '    if (registry.has(ce)) {',
    to: '    if (registry.has(ce) &&\n' +
      '        vireoDefinitionFits(registry.get(ce), localName, builtin)) {',
    prelude: `import { definitionFits as vireoDefinitionFits } from ${JSON.stringify(join(here, 'custom-elements.js'))};\n`,
  },
  {
    // The HTML parser makes a comment of a `<?...>` (the text up to the
    // `>`, question mark included); the library dropped it. Templates use
    // such comments as markers. A parsed class attribute keeps its value
    // as written; the element's class list reads it on first use rather
    // than being built (and the attribute rewritten) for every element.
    // Its customized built-in definitions fit as for createElement. A
    // template's markup goes into its contents once the template closes.
    // Elements inside a drawing take the SVG names' case.
    file: /linkedom[\\/]esm[\\/]shared[\\/]parse-from-string\.js$/,
    from: [
      "        document.doctype = data.slice(name.length).trim();",
      "  if (attribute.name === 'class')\n    element.className = value;\n",
      '          if (ce && registry.has(ce)) {',
      '    onclosetag() {\n',
      '          node = append(node, document.createElementNS(SVG_NAMESPACE, name), active);',
    ],
    to: [
      "        document.doctype = data.slice(name.length).trim();\n" +
      "      else if (isHTML && data[0] === '?')\n" +
      "        append(node, document.createComment(data), active);",
      '',
      '          if (ce && registry.has(ce) &&\n' +
      '              vireoDefinitionFits(registry.get(ce), name, ce !== name)) {',
      '    onclosetag() {\n' +
      "      if (isHTML && !ownerSVGElement && node.localName === 'template')\n" +
      '        vireoTemplateClosed(node);\n',
      '          node = append(node, document.createElementNS(SVG_NAMESPACE, vireoSvgTagName(name)), active);',
    ],
    prelude: `import { definitionFits as vireoDefinitionFits } from ${JSON.stringify(join(here, 'custom-elements.js'))};\n` +
      `import { templateClosed as vireoTemplateClosed } from ${JSON.stringify(join(here, 'template-parse.js'))};\n` +
      `import { svgTagName as vireoSvgTagName } from ${JSON.stringify(join(here, 'svg-names.js'))};\n`,
  },
  {
    // A tree walker that walks live from its current node, with its
    // filter; the library's listed the root's nodes once and ignored both.
    file: /linkedom[\\/]esm[\\/]interface[\\/]document\.js$/,
    from: '  createTreeWalker(root, whatToShow = -1) { return new TreeWalker(root, whatToShow); }',
    to:
      '  createTreeWalker(root, whatToShow = -1, filter = null) {\n' +
      '    return new VireoTreeWalker(root, whatToShow, filter);\n' +
      '  }',
    prelude: `import { TreeWalker as VireoTreeWalker } from ${JSON.stringify(join(here, 'tree-walker.js'))};\n`,
  },
  {
    // The CSS number formatter: building an `Intl.NumberFormat` loads the
    // locale data, about half of the top level's time.
    file: /cssomnom[\\/]dist[\\/]CSSStyleDeclaration-[^\\/]*\.js$/,
    from: [
      'const formatter = new Intl.NumberFormat(',
      // A sheet's blocks and functions nest as deep as its text says: past
      // a depth no real sheet reaches, the rest of one is kept flat, as its
      // plain tokens, instead of overrunning the stack for the whole page.
      '\tconsumeComponentValue() {\n' +
      '\t\tconst token = this.consumeToken();\n' +
      '\t\tif (token.type === "{" || token.type === "[" || token.type === "(") return this.consumeBlock(token);\n' +
      '\t\tif (token.type === "function") return this.consumeFunction(token);\n',
    ],
    to: [
      'const formatter = lazyNumberFormat(',
      '\tconsumeComponentValue() {\n' +
      '\t\tconst token = this.consumeToken();\n' +
      '\t\tif (vireoClosers[token.type]) return vireoNestedValue(this, token);\n',
    ],
    prelude:
      'function lazyNumberFormat(locale, options) {\n' +
      '  let made = null;\n' +
      '  return { format: (value) =>\n' +
      '    (made ??= new Intl.NumberFormat(locale, options)).format(value) };\n' +
      '}\n' +
      'const vireoClosers = { "{": "}", "[": "]", "(": ")", function: ")" };\n' +
      'const vireoMaxNesting = 256;\n' +
      'function vireoNestedValue(parser, token) {\n' +
      '  const depth = parser.vireoDepth ?? 0;\n' +
      '  if (depth < vireoMaxNesting) {\n' +
      '    parser.vireoDepth = depth + 1;\n' +
      '    try {\n' +
      '      return token.type === "function" ? parser.consumeFunction(token) : parser.consumeBlock(token);\n' +
      '    } finally {\n' +
      '      parser.vireoDepth = depth;\n' +
      '    }\n' +
      '  }\n' +
      '  const node = token.type === "function"\n' +
      '    ? { type: "function", name: token.value, value: [] }\n' +
      '    : { type: "simple-block", associatedToken: token, value: [], isClosed: false };\n' +
      '  const open = [vireoClosers[token.type]];\n' +
      '  for (;;) {\n' +
      '    const next = parser.nextToken;\n' +
      '    if (next.type === "EOF") return node;\n' +
      '    parser.discardToken();\n' +
      '    if (next.type === open[open.length - 1]) {\n' +
      '      open.pop();\n' +
      '      if (!open.length) {\n' +
      '        if (node.type === "simple-block") node.isClosed = true;\n' +
      '        return node;\n' +
      '      }\n' +
      '    } else if (vireoClosers[next.type]) {\n' +
      '      open.push(vireoClosers[next.type]);\n' +
      '    }\n' +
      '    node.value.push(next);\n' +
      '  }\n' +
      '}\n',
  },
  {
    // An event's `composed` comes from its init dictionary, as the
    // standard's constructor takes it.
    file: /linkedom[\\/]esm[\\/]interface[\\/]event\.js$/,
    from: 'this.cancelable = !!eventInitDict.cancelable;',
    to: 'this.cancelable = !!eventInitDict.cancelable;\n' +
      '      this.composed = !!eventInitDict.composed;',
    prelude: '',
  },
  {
    // Listeners live in the dispatch of events.js, which replaces the
    // library's own methods; a node made by the parser then owes no map.
    file: /linkedom[\\/]esm[\\/]interface[\\/]event-target\.js$/,
    from: [
      '  constructor() {\n    wm.set(this, new Map);\n  }',
      'addEventListener(type, listener, options) {\n    const map = wm.get(this);',
      'removeEventListener(type, listener) {\n    const map = wm.get(this);\n    if (map.has(type)) {',
    ],
    to: [
      '',
      'addEventListener(type, listener, options) {\n    let map = wm.get(this);\n' +
      '    if (!map) wm.set(this, map = new Map);',
      'removeEventListener(type, listener) {\n    const map = wm.get(this);\n    if (map && map.has(type)) {',
    ],
    prelude: '',
  },
  {
    // Every removal of a node from its parent passes here; the node
    // iterators hear of it first, to move off the node.
    file: /linkedom[\\/]esm[\\/]mixin[\\/]child-node\.js$/,
    from: 'export const remove = (prev, current, next) => {',
    to: 'export const remove = (prev, current, next) => {\n' +
      '  if (vireoHooks.removing && current.parentNode) vireoHooks.removing(current);\n' +
      '  if (current.parentNode) vireoNoteRemoval(current);',
    prelude: `import { hooks as vireoHooks } from ${JSON.stringify(join(here, 'hooks.js'))};\n` +
      `import { noteRemoval as vireoNoteRemoval } from ${JSON.stringify(join(here, 'mutation-records.js'))};\n`,
  },
  {
    // The parser's tokenizer runs natively where the host gives it (see
    // native-tokenizer.js): a fresh context then compiles no tokenizer.
    file: /htmlparser2[\\/]dist[\\/]esm[\\/]Parser\.js$/,
    from: 'this.tokenizer = new ((_d = options.Tokenizer) !== null && _d !== void 0 ? _d : Tokenizer)(this.options, this);',
    to: 'this.tokenizer = vireoMakeTokenizer(options.Tokenizer, Tokenizer, this.options, this);',
    prelude: `import { makeTokenizer as vireoMakeTokenizer } from ${JSON.stringify(join(here, 'native-tokenizer.js'))};\n`,
  },
  {
    // The selector engine learns the state pseudo-classes (focus, hover,
    // the controls' live checkedness and validity) from the page document;
    // a selector it cannot read throws a SyntaxError DOMException.
    file: /linkedom[\\/]esm[\\/]shared[\\/]matches\.js$/,
    from: ['    xmlMode: !ignoreCase(element),\n    adapter\n  }\n);\n\nexport const matches',
      '    xmlMode: !ignoreCase(element),\n    adapter\n  }\n);',
      'export const prepareMatch = (element, selectors) => CSSselect.compile(',
      'export const matches = (element, selectors) => CSSselect.is('],
    to: ['    xmlMode: !ignoreCase(element),\n    adapter,\n    pseudos: vireoPseudos\n  }\n));\n\nexport const matches',
      '    xmlMode: !ignoreCase(element),\n    adapter,\n    pseudos: vireoPseudos\n  }\n));',
      'export const prepareMatch = (element, selectors) => vireoReadSelector(selectors, () => CSSselect.compile(',
      'export const matches = (element, selectors) => vireoReadSelector(selectors, () => CSSselect.is('],
    prelude: `import { statePseudos as vireoPseudos } from ${JSON.stringify(join(here, 'state-pseudos.js'))};\n` +
      `import { readSelector as vireoReadSelector } from ${JSON.stringify(join(here, 'selector-errors.js'))};\n`,
  },
  {
    // A pseudo-class the page document defines as a function wins over the
    // engine's attribute-based alias of the same name (`:checked` follows
    // the live checkedness, `:read-only` every element not editable).
    file: /css-select[\\/]dist[\\/]pseudo-selectors[\\/]index\.js$/,
    from: 'const stringPseudo = typeof userPseudo === "string" ? userPseudo : aliases[name];',
    to: 'const stringPseudo = typeof userPseudo === "string" ? userPseudo : typeof userPseudo === "function" ? undefined : aliases[name];',
    prelude: '',
  },
];

// The library brings three versions of the HTML entity tables (through its
// serialisers); each builds its decoding tables at the top level. Every
// importer takes the parser's own copy, which has the same functions.
const entitiesOfParser = join(
  here, 'node_modules/htmlparser2/node_modules/entities/dist/esm/index.js');
const otherEntitiesImporters = [
  /[\\/]node_modules[\\/]dom-serializer[\\/]/,
  /[\\/]htmlparser2[\\/]node_modules[\\/]dom-serializer[\\/]/,
];

const entitiesShared = { count: 0 };
const lazyParts = {
  name: 'lazy-parts',
  setup(b) {
    b.onResolve({ filter: /^entities$/ }, (args) => {
      if (otherEntitiesImporters.some((re) => re.test(args.importer))) {
        entitiesShared.count++;
        return { path: entitiesOfParser };
      }
      return undefined;
    });
    for (const rewrite of rewrites) {
      b.onLoad({ filter: rewrite.file }, async (args) => {
        if (rewrite.replacement) {
          rewrite.applied = true;
          return { contents: rewrite.replacement, loader: 'js' };
        }
        let text = await readFile(args.path, 'utf8');
        const froms = [rewrite.from].flat();
        const tos = [rewrite.to].flat();
        for (const [i, from] of froms.entries()) {
          if (!text.includes(from)) {
            return { errors: [{ text: `${args.path}: "${from}" not found` }] };
          }
          text = text.replace(from, tos[i]);
        }
        rewrite.applied = true;
        return { contents: rewrite.prelude + text, loader: 'js' };
      });
    }
  },
};

const result = await build({
  entryPoints: [join(here, 'entry.js')],
  bundle: true,
  format: 'iife',
  target: 'es2022',
  charset: 'ascii',
  legalComments: 'none',
  minifyWhitespace: true,
  outfile: output,
  plugins: [lazyParts],
  logLevel: 'warning',
});
const missed = rewrites.filter((rewrite) => !rewrite.applied);
if (entitiesShared.count !== otherEntitiesImporters.length) {
  console.error(`entity tables shared by ${entitiesShared.count} importers`);
  process.exit(1);
}
if (result.errors.length > 0 || missed.length > 0) {
  for (const rewrite of missed) console.error(`not bundled: ${rewrite.file}`);
  process.exit(1);
}
