// `XMLSerializer`: a node's XML serialisation as the DOM parsing standard
// gives it, by a library that follows it; the library reads the names
// and namespaces of elements and attributes, which HTML elements and
// attributes of the document answer here as the standard has them.
import * as dom from 'linkedom';

const kHtml = 'http://www.w3.org/1999/xhtml';
// Made on first use, as the XPath library is.
let serializer = null;
const serialize = (node, options) =>
  (serializer ??= require('w3c-xmlserializer'))(node, options);

// What the serialiser reads of an attribute; the document's attributes
// carry only their name.
const attributeView = (attribute) => {
  const name = attribute.name;
  const colon = name.indexOf(':');
  const prefix = colon > 0 ? name.slice(0, colon) : null;
  let namespaceURI = null;
  if (prefix === 'xmlns' || name === 'xmlns') {
    namespaceURI = 'http://www.w3.org/2000/xmlns/';
  } else if (prefix === 'xml') {
    namespaceURI = 'http://www.w3.org/XML/1998/namespace';
  } else if (prefix === 'xlink') {
    namespaceURI = 'http://www.w3.org/1999/xlink';
  }
  return {
    namespaceURI,
    prefix: namespaceURI ? (name === 'xmlns' ? null : prefix) : null,
    localName: namespaceURI && colon > 0 ? name.slice(colon + 1) : name,
    value: attribute.value,
  };
};

// A view of `node` with the names the serialiser reads.
function view(node) {
  switch (node.nodeType) {
    case 1: {
      const namespaceURI = node.namespaceURI ??
        (node.ownerSVGElement !== undefined || node.localName === 'svg'
          ? 'http://www.w3.org/2000/svg' : kHtml);
      return {
        nodeType: 1,
        namespaceURI,
        prefix: node.prefix ?? null,
        localName: node.localName,
        attributes: [...node.attributes].map(attributeView),
        get childNodes() {
          const holder = node.localName === 'template' && node.content
            ? node.content : node;
          return [...holder.childNodes].map(view);
        },
      };
    }
    case 9:
      return {
        nodeType: 9,
        get documentElement() {
          return node.documentElement && view(node.documentElement);
        },
        get childNodes() { return [...node.childNodes].map(view); },
      };
    case 11:
      return { nodeType: 11,
        get childNodes() { return [...node.childNodes].map(view); } };
    case 10:
      return { nodeType: 10, name: node.name, publicId: node.publicId || '',
        systemId: node.systemId || '' };
    case 7:
      return { nodeType: 7, target: node.target, data: node.data };
    default:
      return { nodeType: node.nodeType, data: node.data };
  }
}

export class XMLSerializer {
  serializeToString(node) {
    if (!node || typeof node.nodeType !== 'number' ||
        !(node instanceof dom.Node)) {
      throw new TypeError("Failed to execute 'serializeToString' on " +
        "'XMLSerializer': parameter 1 is not of type 'Node'.");
    }
    try {
      return serialize(view(node), { requireWellFormed: false });
    } catch (error) {
      throw new globalThis.DOMException(String(error.message),
        'InvalidStateError');
    }
  }
}
