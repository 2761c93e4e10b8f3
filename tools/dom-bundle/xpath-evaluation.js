// XPath over the page's DOM (`document.evaluate`, `XPathEvaluator`,
// `XPathExpression`, `XPathResult`): the expressions are parsed and
// evaluated by an XPath 1.0 library; the result classes are the
// standard's. In an HTML document name tests ignore case and an unprefixed
// name matches HTML elements, as browsers evaluate.
import { hooks } from './hooks.js';

// The library is made on first use: a page's window rarely evaluates.
let library = null;
const xpathLibrary = () => (library ??= require('xpath'));

const domException = (message, name) =>
  new globalThis.DOMException(message, name);

// Each document's count of changes: an iterator outlives none.
const versions = new WeakMap();
const documentOf = (node) => node && (node.nodeType === 9 ? node : node.ownerDocument);
const versionOf = (node) => versions.get(documentOf(node)) || 0;
const bump = (node) => {
  const document = documentOf(node);
  if (document) versions.set(document, (versions.get(document) || 0) + 1);
};
{
  const mutated = hooks.mutated;
  hooks.mutated = (node, parent) => {
    if (mutated) mutated(node, parent);
    bump(parent || node);
  };
  const attributeChanged = hooks.attributeChanged;
  hooks.attributeChanged = (element, name) => {
    if (attributeChanged) attributeChanged(element, name);
    bump(element);
  };
}

const kTypes = ['ANY_TYPE', 'NUMBER_TYPE', 'STRING_TYPE', 'BOOLEAN_TYPE',
  'UNORDERED_NODE_ITERATOR_TYPE', 'ORDERED_NODE_ITERATOR_TYPE',
  'UNORDERED_NODE_SNAPSHOT_TYPE', 'ORDERED_NODE_SNAPSHOT_TYPE',
  'ANY_UNORDERED_NODE_TYPE', 'FIRST_ORDERED_NODE_TYPE'];
const kMade = Symbol('made');

const notOfType = (what) => new TypeError(
  `The result type is not ${what}.`);

export class XPathResult {
  #type;
  #value;
  #nodes;
  #index = 0;
  #version;
  constructor(made, type, value, nodes, version) {
    if (made !== kMade) throw new TypeError('Illegal constructor');
    this.#type = type;
    this.#value = value;
    this.#nodes = nodes;
    this.#version = version;
  }
  get resultType() { return this.#type; }
  get numberValue() {
    if (this.#type !== 1) throw notOfType('a number');
    return this.#value;
  }
  get stringValue() {
    if (this.#type !== 2) throw notOfType('a string');
    return this.#value;
  }
  get booleanValue() {
    if (this.#type !== 3) throw notOfType('a boolean');
    return this.#value;
  }
  get singleNodeValue() {
    if (this.#type !== 8 && this.#type !== 9) throw notOfType('a single node');
    return this.#nodes[0] ?? null;
  }
  get invalidIteratorState() {
    return (this.#type === 4 || this.#type === 5) &&
      this.#nodes.length > 0 && versionOf(this.#nodes[0]) !== this.#version;
  }
  get snapshotLength() {
    if (this.#type !== 6 && this.#type !== 7) throw notOfType('a snapshot');
    return this.#nodes.length;
  }
  iterateNext() {
    if (this.#type !== 4 && this.#type !== 5) throw notOfType('an iterator');
    if (this.invalidIteratorState) {
      throw domException('The document has mutated since the result was ' +
        'returned.', 'InvalidStateError');
    }
    return this.#nodes[this.#index++] ?? null;
  }
  snapshotItem(index) {
    if (this.#type !== 6 && this.#type !== 7) throw notOfType('a snapshot');
    return this.#nodes[Math.trunc(Number(index))] ?? null;
  }
}
kTypes.forEach((name, value) => {
  Object.defineProperty(XPathResult, name, { value, enumerable: true });
  Object.defineProperty(XPathResult.prototype, name, { value, enumerable: true });
});

// The namespace of `prefix` in scope at `node`: its own, or an xmlns
// attribute on it or an ancestor.
function lookupNamespace(node, prefix) {
  if (prefix === 'xml') return 'http://www.w3.org/XML/1998/namespace';
  if (prefix === 'xmlns') return 'http://www.w3.org/2000/xmlns/';
  let at = node && node.nodeType === 9 ? node.documentElement : node;
  for (; at && at.nodeType === 1; at = at.parentNode) {
    if (prefix && at.prefix === prefix && at.namespaceURI) return at.namespaceURI;
    const value = at.getAttribute(prefix ? `xmlns:${prefix}` : 'xmlns');
    if (value !== null) return value || null;
  }
  return null;
}

// A resolver as a page gives one: a function, an object with
// lookupNamespaceURI, or a node.
function resolverFunction(resolver) {
  if (resolver === null || resolver === undefined) return () => null;
  if (typeof resolver === 'function') return (prefix) => resolver(prefix);
  if (typeof resolver.nodeType === 'number') {
    return (prefix) => lookupNamespace(resolver, prefix);
  }
  if (typeof resolver.lookupNamespaceURI === 'function') {
    return (prefix) => resolver.lookupNamespaceURI(prefix);
  }
  throw new TypeError("Failed to execute 'evaluate': The resolver provided " +
    "is not of type 'XPathNSResolver'.");
}

const isHtmlDocument = (node) => {
  const document = documentOf(node);
  return !!document && document.contentType !== 'text/xml' &&
    document.contentType !== 'application/xml' &&
    document.contentType !== 'image/svg+xml';
};

function parse(text, resolver) {
  const source = String(text);
  let parsed;
  try {
    parsed = xpathLibrary().parse(source);
  } catch {
    throw domException(`The string '${source}' is not a valid XPath ` +
      'expression.', 'SyntaxError');
  }
  return { parsed, resolve: resolverFunction(resolver) };
}

function evaluateParsed({ parsed, resolve }, contextNode, type) {
  if (!contextNode || typeof contextNode.nodeType !== 'number') {
    throw new TypeError("Failed to execute 'evaluate': parameter 2 is not " +
      "of type 'Node'.");
  }
  let wanted = Math.trunc(Number(type ?? 0)) || 0;
  if (wanted < 0 || wanted > 9) {
    throw domException('The result type is not supported.', 'NotSupportedError');
  }
  let value;
  try {
    value = parsed.evaluate({
      node: contextNode,
      namespaces: (prefix) => {
        if (prefix === 'xml') return 'http://www.w3.org/XML/1998/namespace';
        const uri = resolve(prefix);
        if (uri === null || uri === undefined || uri === '') {
          throw domException(`The prefix '${prefix}' could not be resolved.`,
            'NamespaceError');
        }
        return String(uri);
      },
      isHtml: isHtmlDocument(contextNode),
    });
  } catch (error) {
    if (error instanceof globalThis.DOMException) throw error;
    throw domException(String(error && error.message || error), 'SyntaxError');
  }
  const xpath = xpathLibrary();
  const isNodes = value instanceof xpath.XNodeSet;
  if (wanted === 0) {
    wanted = isNodes ? 4 : value instanceof xpath.XNumber ? 1
      : value instanceof xpath.XBoolean ? 3 : 2;
  }
  if (wanted >= 4 && !isNodes) {
    throw new TypeError('The result is not a node set, and therefore ' +
      'cannot be converted to the desired type.');
  }
  switch (wanted) {
    case 1: return new XPathResult(kMade, 1, value.numberValue(), [], 0);
    case 2: return new XPathResult(kMade, 2, value.stringValue(), [], 0);
    case 3: return new XPathResult(kMade, 3, value.booleanValue(), [], 0);
    default: {
      const nodes = value.toArray();
      return new XPathResult(kMade, wanted, undefined, nodes,
        versionOf(contextNode));
    }
  }
}

export class XPathExpression {
  #compiled;
  constructor(made, compiled) {
    if (made !== kMade) throw new TypeError('Illegal constructor');
    this.#compiled = compiled;
  }
  evaluate(contextNode, type = 0, result = null) {
    return evaluateParsed(this.#compiled, contextNode, type);
  }
}

export class XPathEvaluator {
  createExpression(expression, resolver = null) {
    return new XPathExpression(kMade, parse(expression, resolver));
  }
  createNSResolver(node) { return node; }
  evaluate(expression, contextNode, resolver = null, type = 0, result = null) {
    return evaluateParsed(parse(expression, resolver), contextNode, type);
  }
}

export function installDocumentXPath(Document) {
  const evaluator = new XPathEvaluator();
  for (const name of ['createExpression', 'createNSResolver', 'evaluate']) {
    Object.defineProperty(Document.prototype, name, {
      value: { [name](...args) { return evaluator[name](...args); } }[name],
      configurable: true,
      writable: true,
    });
  }
}
