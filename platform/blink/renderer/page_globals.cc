#include "platform/blink/renderer/page_globals.h"

#include <v8-exception.h>
#include <v8-object.h>

#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"

namespace blink {
namespace {

// Runs once in each world, over that world's own document and classes;
// `helpers` are the world's text and data helpers (see PageData).
constexpr char kGlobalsSource[] = R"((function(native, helpers) {
  'use strict';
  const global = globalThis;
  if (!global.document || typeof global.HTMLElement !== 'function') return;
  const define = (holder, name, value) => {
    if (Object.prototype.hasOwnProperty.call(holder, name)) return;
    Object.defineProperty(holder, name,
      { value, writable: true, configurable: true, enumerable: false });
  };

  // A named constructor: makes the element of `tag` in the world's
  // current document; its prototype is the element class's, so that
  // `new Image() instanceof Image` holds.
  const named = (name, tag, Class, fill) => {
    if (typeof Class !== 'function') return;
    // A plain function, not a method: methods cannot be constructed.
    const ctor = function(...args) {
      if (!new.target) {
        throw new TypeError(`Failed to construct '${name}': Please use ` +
          "the 'new' operator, this DOM object constructor cannot be " +
          'called as a function.');
      }
      const element = global.document.createElement(tag);
      fill(element, args);
      return element;
    };
    Object.defineProperty(ctor, 'name', { value: name });
    Object.defineProperty(ctor, 'prototype', { value: Class.prototype });
    Object.defineProperty(ctor, 'length', { value: 0 });
    define(global, name, ctor);
  };
  const dimension = (value) => String(Math.trunc(Number(value)) >>> 0);
  named('Image', 'img', global.HTMLImageElement, (element, [w, h]) => {
    if (w !== undefined) element.setAttribute('width', dimension(w));
    if (h !== undefined) element.setAttribute('height', dimension(h));
  });
  named('Option', 'option', global.HTMLOptionElement,
    (element, [text, value, defaultSelected, selected]) => {
      if (text !== undefined && String(text) !== '') {
        element.textContent = String(text);
      }
      if (value !== undefined) element.setAttribute('value', String(value));
      if (defaultSelected) element.setAttribute('selected', '');
      if (selected) {
        try {
          element.selected = true;
        } catch {}
        if (!element.hasAttribute('selected')) {
          element.setAttribute('selected', '');
        }
      }
    });
  named('Audio', 'audio', global.HTMLAudioElement, (element, [src]) => {
    element.setAttribute('preload', 'auto');
    if (src !== undefined) element.setAttribute('src', String(src));
  });

  // CSS.escape: an identifier's text with every character that would end
  // or change it escaped.
  const escape = (value) => {
    const text = String(value);
    let out = '';
    const first = text.charCodeAt(0);
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code === 0) {
        out += '\uFFFD';
      } else if ((code >= 0x1 && code <= 0x1f) || code === 0x7f ||
          (i === 0 && code >= 0x30 && code <= 0x39) ||
          (i === 1 && code >= 0x30 && code <= 0x39 && first === 0x2d)) {
        out += '\\' + code.toString(16) + ' ';
      } else if (i === 0 && code === 0x2d && text.length === 1) {
        out += '\\' + text[i];
      } else if (code >= 0x80 || code === 0x2d || code === 0x5f ||
          (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5a) ||
          (code >= 0x61 && code <= 0x7a)) {
        out += text[i];
      } else {
        out += '\\' + text[i];
      }
    }
    return out;
  };

  // CSS.supports answers from the style engine's own knowledge: a
  // declaration the engine keeps is one it supports.
  const probe = () => global.document.createElement('div').style;
  const supportsDeclaration = (property, value) => {
    const name = String(property).trim();
    const text = String(value).trim();
    if (!name || !text || /!\s*important\s*$/i.test(text)) return false;
    if (name.startsWith('--')) return true;
    if (/[;{}]/.test(text)) return false;
    const style = probe();
    try {
      style.setProperty(name, text);
      return style.getPropertyValue(name) !== '';
    } catch {
      return false;
    }
  };
  // conditionText: `(prop: value)`, `not`, `and`, `or`, parentheses and
  // `selector(...)`; anything else is false.
  const supportsCondition = (source) => {
    const text = String(source);
    let at = 0;
    const space = () => { while (/\s/.test(text[at] || '')) at++; };
    const word = (w) => {
      space();
      const next = text.slice(at, at + w.length).toLowerCase();
      const after = text[at + w.length] || '';
      if (next === w && (after === '' || /[\s(]/.test(after))) {
        at += w.length;
        return true;
      }
      return false;
    };
    // The text up to the parenthesis that closes the one just read.
    const group = () => {
      let depth = 1;
      const start = at;
      for (; at < text.length; at++) {
        if (text[at] === '(') depth++;
        else if (text[at] === ')' && --depth === 0) break;
      }
      if (depth !== 0) throw new SyntaxError('unclosed');
      return text.slice(start, at++);
    };
    const inParens = () => {
      space();
      if (word('not')) return !inParens();
      if (/^selector\(/i.test(text.slice(at))) {
        at += 'selector('.length;
        const selector = group();
        try {
          global.document.createDocumentFragment().querySelector(selector);
          return true;
        } catch {
          return false;
        }
      }
      if (text[at] !== '(') throw new SyntaxError('expected (');
      at++;
      const inner = group();
      const colon = inner.indexOf(':');
      if (/^\s*(\(|not[\s(])/i.test(inner) || colon < 0) {
        return supportsCondition(inner);
      }
      return supportsDeclaration(inner.slice(0, colon), inner.slice(colon + 1));
    };
    try {
      let result = inParens();
      space();
      if (at >= text.length) return result;
      const joiner = word('and') ? 'and' : word('or') ? 'or' : null;
      if (!joiner) return false;
      do {
        const next = inParens();
        result = joiner === 'and' ? result && next : result || next;
        space();
      } while (at < text.length && word(joiner));
      space();
      return at >= text.length ? result : false;
    } catch {
      return false;
    }
  };
  // The window's CSS namespace (its registerProperty reaches the
  // document), read through the window's accessor: the global's own `CSS`
  // is its interface object until it is set to the namespace here.
  let css = null;
  for (let level = Object.getPrototypeOf(global); level && !css;
    level = Object.getPrototypeOf(level)) {
    const accessor = Object.getOwnPropertyDescriptor(level, 'CSS');
    if (accessor && typeof accessor.get === 'function') {
      css = accessor.get.call(global);
    }
  }
  if (!css || typeof css !== 'object') css = {};
  define(css, 'escape', {
    escape(ident) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to execute 'escape' on 'CSS': 1 " +
          'argument required, but only 0 present.');
      }
      return escape(ident);
    },
  }.escape);
  define(css, 'supports', {
    supports(property, value) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to execute 'supports' on 'CSS': 1 " +
          'argument required, but only 0 present.');
      }
      return arguments.length === 1 ? supportsCondition(property)
        : supportsDeclaration(property, value);
    },
  }.supports);
  Object.defineProperty(global, 'CSS',
    { value: css, writable: true, configurable: true, enumerable: false });

  // The script types this engine runs.
  if (typeof global.HTMLScriptElement === 'function') {
    define(global.HTMLScriptElement, 'supports', {
      supports(type) {
        if (arguments.length === 0) {
          throw new TypeError("Failed to execute 'supports' on " +
            "'HTMLScriptElement': 1 argument required, but only 0 present.");
        }
        return ['classic', 'module', 'importmap'].includes(String(type));
      },
    }.supports);
  }

  // reportError: the error goes to the window's `error` listeners as an
  // uncaught one does, and to the console when none cancels it.
  define(global, 'reportError', {
    reportError(error) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to execute 'reportError' on 'Window': " +
          '1 argument required, but only 0 present.');
      }
      const message = error instanceof Error
        ? `Uncaught ${error.name}: ${error.message}`
        : `Uncaught ${String(error)}`;
      const event = new global.ErrorEvent('error',
        { cancelable: true, message, error, filename: global.location.href });
      const cancelled = !global.dispatchEvent(event) || event.defaultPrevented;
      if (!cancelled && global.console) global.console.error(message);
    },
  }.reportError);

  // The interfaces' constants, on the interface and its prototype, as
  // code reads them (`Node.ELEMENT_NODE`, `event.AT_TARGET`).
  const constantsOf = {
    Node: ['ELEMENT_NODE', 1, 'ATTRIBUTE_NODE', 2, 'TEXT_NODE', 3,
      'CDATA_SECTION_NODE', 4, 'ENTITY_REFERENCE_NODE', 5, 'ENTITY_NODE', 6,
      'PROCESSING_INSTRUCTION_NODE', 7, 'COMMENT_NODE', 8, 'DOCUMENT_NODE', 9,
      'DOCUMENT_TYPE_NODE', 10, 'DOCUMENT_FRAGMENT_NODE', 11,
      'NOTATION_NODE', 12, 'DOCUMENT_POSITION_DISCONNECTED', 1,
      'DOCUMENT_POSITION_PRECEDING', 2, 'DOCUMENT_POSITION_FOLLOWING', 4,
      'DOCUMENT_POSITION_CONTAINS', 8, 'DOCUMENT_POSITION_CONTAINED_BY', 16,
      'DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC', 32],
    Event: ['NONE', 0, 'CAPTURING_PHASE', 1, 'AT_TARGET', 2,
      'BUBBLING_PHASE', 3],
    KeyboardEvent: ['DOM_KEY_LOCATION_STANDARD', 0, 'DOM_KEY_LOCATION_LEFT', 1,
      'DOM_KEY_LOCATION_RIGHT', 2, 'DOM_KEY_LOCATION_NUMPAD', 3],
    Range: ['START_TO_START', 0, 'START_TO_END', 1, 'END_TO_END', 2,
      'END_TO_START', 3],
    DOMException: ['INDEX_SIZE_ERR', 1, 'DOMSTRING_SIZE_ERR', 2,
      'HIERARCHY_REQUEST_ERR', 3, 'WRONG_DOCUMENT_ERR', 4,
      'INVALID_CHARACTER_ERR', 5, 'NO_DATA_ALLOWED_ERR', 6,
      'NO_MODIFICATION_ALLOWED_ERR', 7, 'NOT_FOUND_ERR', 8,
      'NOT_SUPPORTED_ERR', 9, 'INUSE_ATTRIBUTE_ERR', 10,
      'INVALID_STATE_ERR', 11, 'SYNTAX_ERR', 12, 'INVALID_MODIFICATION_ERR', 13,
      'NAMESPACE_ERR', 14, 'INVALID_ACCESS_ERR', 15, 'VALIDATION_ERR', 16,
      'TYPE_MISMATCH_ERR', 17, 'SECURITY_ERR', 18, 'NETWORK_ERR', 19,
      'ABORT_ERR', 20, 'URL_MISMATCH_ERR', 21, 'QUOTA_EXCEEDED_ERR', 22,
      'TIMEOUT_ERR', 23, 'INVALID_NODE_TYPE_ERR', 24, 'DATA_CLONE_ERR', 25],
  };
  for (const [name, list] of Object.entries(constantsOf)) {
    const Interface = global[name];
    if (typeof Interface !== 'function') continue;
    for (let i = 0; i < list.length; i += 2) {
      const constant = { value: list[i + 1], enumerable: true };
      for (const holder of [Interface, Interface.prototype]) {
        const own = Object.getOwnPropertyDescriptor(holder, list[i]);
        if (own && 'value' in own) continue;
        if (own && !own.configurable) continue;
        Object.defineProperty(holder, list[i], constant);
      }
    }
  }

  // img.decode(): settles once the image has loaded (or failed).
  const ImageClass = global.HTMLImageElement;
  if (typeof ImageClass === 'function' && !('decode' in ImageClass.prototype)) {
    define(ImageClass.prototype, 'decode', function decode() {
      return new Promise((resolve, reject) => {
        const fail = () => reject(new global.DOMException(
          'The source image cannot be decoded.', 'EncodingError'));
        if (!this.getAttribute('src')) {
          fail();
        } else if (this.complete && this.naturalWidth > 0) {
          resolve();
        } else {
          const done = (event) => {
            this.removeEventListener('load', done);
            this.removeEventListener('error', done);
            if (event.type === 'load') resolve(); else fail();
          };
          this.addEventListener('load', done);
          this.addEventListener('error', done);
        }
      });
    });
  }

  // Media elements: pages play no sound or video here, so an element has
  // no playable source — play() rejects as a browser does for one, the
  // element stays paused, and canPlayType says no type plays.
  const Media = global.HTMLMediaElement;
  if (typeof Media === 'function' && !('play' in Media.prototype)) {
    const media = new WeakMap();
    const stateOf = (element) => {
      let state = media.get(element);
      if (!state) {
        state = { currentTime: 0, volume: 1, muted: null, playbackRate: 1 };
        media.set(element, state);
      }
      return state;
    };
    const proto = Media.prototype;
    // Audio and video elements are media elements.
    for (const Kind of [global.HTMLAudioElement, global.HTMLVideoElement]) {
      if (typeof Kind === 'function' &&
          !(Kind.prototype instanceof Media) &&
          Object.getPrototypeOf(proto) ===
            Object.getPrototypeOf(Kind.prototype)) {
        Object.setPrototypeOf(Kind.prototype, proto);
      }
    }
    const constants = { NETWORK_EMPTY: 0, NETWORK_IDLE: 1,
      NETWORK_LOADING: 2, NETWORK_NO_SOURCE: 3, HAVE_NOTHING: 0,
      HAVE_METADATA: 1, HAVE_CURRENT_DATA: 2, HAVE_FUTURE_DATA: 3,
      HAVE_ENOUGH_DATA: 4 };
    for (const [name, value] of Object.entries(constants)) {
      Object.defineProperty(Media, name, { value, enumerable: true });
      Object.defineProperty(proto, name, { value, enumerable: true });
    }
    const hasSource = (element) => element.hasAttribute('src') ||
      !!element.querySelector('source[src]');
    define(proto, 'play', function play() {
      return Promise.reject(new global.DOMException(
        'The element has no supported sources.', 'NotSupportedError'));
    });
    define(proto, 'pause', function pause() {});
    define(proto, 'load', function load() {
      stateOf(this).currentTime = 0;
      if (hasSource(this)) {
        global.queueMicrotask(() => this.dispatchEvent(new global.Event('error')));
      }
    });
    define(proto, 'canPlayType', function canPlayType(type) {
      if (arguments.length === 0) {
        throw new TypeError("Failed to execute 'canPlayType' on " +
          "'HTMLMediaElement': 1 argument required, but only 0 present.");
      }
      return '';
    });
    const getters = {
      paused: () => true,
      ended: () => false,
      seeking: () => false,
      duration: () => NaN,
      readyState: () => 0,
      networkState: function () { return hasSource(this) ? 3 : 0; },
      error: () => null,
      currentSrc: () => '',
      buffered: () => ({ length: 0, start() { throw new global.DOMException(
        'The index provided is greater than or equal to the maximum bound.',
        'IndexSizeError'); }, end() { throw new global.DOMException(
        'The index provided is greater than or equal to the maximum bound.',
        'IndexSizeError'); } }),
    };
    for (const [name, get] of Object.entries(getters)) {
      if (!(name in proto)) {
        Object.defineProperty(proto, name,
          { get, configurable: true, enumerable: true });
      }
    }
    const number = (name, check) => {
      if (name in proto) return;
      Object.defineProperty(proto, name, {
        get() { return stateOf(this)[name]; },
        set(value) {
          const n = Number(value);
          if (!Number.isFinite(n)) {
            throw new TypeError(`Failed to set the '${name}' property on ` +
              "'HTMLMediaElement': The provided double value is non-finite.");
          }
          if (check) check(n);
          stateOf(this)[name] = n;
        },
        configurable: true,
        enumerable: true,
      });
    };
    number('currentTime');
    number('playbackRate');
    number('volume', (n) => {
      if (n < 0 || n > 1) {
        throw new global.DOMException("Failed to set the 'volume' property " +
          `on 'HTMLMediaElement': The volume provided (${n}) is outside ` +
          'the range [0, 1].', 'IndexSizeError');
      }
    });
    if (!('muted' in proto)) {
      Object.defineProperty(proto, 'muted', {
        get() {
          const own = stateOf(this).muted;
          return own === null ? this.hasAttribute('muted') : own;
        },
        set(value) { stateOf(this).muted = !!value; },
        configurable: true,
        enumerable: true,
      });
    }
  }

  // navigator.sendBeacon: a POST the page does not wait for, through the
  // frame's own fetch (its cookies go along); false past the 64 KiB that
  // queued beacons may hold between them.
  const Navigator = global.Navigator;
  if (Navigator && 'fetch' in global &&
      !('sendBeacon' in Navigator.prototype)) {
    const kLimit = 64 * 1024;
    let queued = 0;
    // The world's own fetch, asked of the world's text and data helpers
    // when first needed (they may be made then).
    let worldFetch = null;
    const fetch = (...args) => {
      worldFetch ??= helpers?.fetch ?? global.fetch;
      return worldFetch(...args);
    };
    const sizeOf = (data) => {
      if (data === undefined || data === null) return 0;
      if (typeof global.Blob === 'function' && data instanceof global.Blob) {
        return data.size;
      }
      if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) {
        return data.byteLength;
      }
      if (typeof global.FormData === 'function' &&
          data instanceof global.FormData) {
        return 0;
      }
      return new global.TextEncoder().encode(String(data)).length;
    };
    Object.defineProperty(Navigator.prototype, 'sendBeacon', {
      value: {
        sendBeacon(url, data) {
          if (arguments.length === 0) {
            throw new TypeError("Failed to execute 'sendBeacon' on " +
              "'Navigator': 1 argument required, but only 0 present.");
          }
          let target;
          try {
            target = new global.URL(String(url), global.document.baseURI);
          } catch {
            throw new TypeError("Failed to execute 'sendBeacon' on " +
              `'Navigator': The URL argument is ill-formed or unsupported.`);
          }
          if (target.protocol !== 'http:' && target.protocol !== 'https:') {
            throw new TypeError("Failed to execute 'sendBeacon' on " +
              "'Navigator': Beacons are only supported over HTTP(S).");
          }
          const body = data === undefined || data === null ? null
            : (typeof data === 'object' ? data : String(data));
          const size = sizeOf(body);
          if (queued + size > kLimit) return false;
          queued += size;
          const settle = () => { queued -= size; };
          fetch(target.href, { method: 'POST', body, credentials: 'include',
            mode: 'no-cors', keepalive: true }).then(settle, settle);
          return true;
        },
      }.sendBeacon,
      writable: true, configurable: true, enumerable: true,
    });
  }

  const Document = global.Document;
  if (Document && !('scrollingElement' in Document.prototype)) {
    Object.defineProperty(Document.prototype, 'scrollingElement', {
      get() { return this.documentElement || null; },
      configurable: true,
      enumerable: true,
    });
  }
}))";

}  // namespace

const char* const kPageGlobalsClassSource = kGlobalsSource;

void InstallPageGlobals(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  MakePageScriptClass(context, nullptr, {}, kGlobalsSource).IsEmpty();
}

}  // namespace blink
