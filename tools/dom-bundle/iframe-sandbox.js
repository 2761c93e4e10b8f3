// `iframe.sandbox`: a token list over the element's sandbox attribute
// (setting the property sets the attribute, as the attribute's
// [PutForwards=value] gives), and `supports()` for the tokens the browser
// knows. The browser applies the attribute at the frame's navigations.
import * as dom from 'linkedom';

const kTokens = new Set(['allow-downloads', 'allow-forms', 'allow-modals',
  'allow-orientation-lock', 'allow-pointer-lock', 'allow-popups',
  'allow-popups-to-escape-sandbox', 'allow-presentation', 'allow-same-origin',
  'allow-scripts', 'allow-top-navigation',
  'allow-top-navigation-by-user-activation']);
const lists = new WeakMap();
const { add, clear, delete: remove, has, values } = Set.prototype;
const tokensOf = (list) => [...values.call(list)];

function domError(element, message, name) {
  const window = element.ownerDocument.defaultView;
  return window && window.DOMException ? new window.DOMException(message, name)
    : new SyntaxError(message);
}

// The document library's token list class, known from an element's
// classList; the sandbox list is made of it on first use.
let SandboxTokenList = null;
function listClass(Base) {
  return class extends Base {
    validate(token) {
      token = String(token);
      if (token === '') {
        throw domError(this.element, 'The token provided must not be empty.',
          'SyntaxError');
      }
      if (/[ \t\n\f\r]/.test(token)) {
        throw domError(this.element, `The token provided ('${token}') ` +
          'contains HTML space characters, which are not valid in tokens.',
          'InvalidCharacterError');
      }
      return token;
    }
    // The list as the attribute holds it now.
    sync() {
      clear.call(this);
      for (const token of (this.element.getAttribute('sandbox') || '')
        .split(/[ \t\n\f\r]+/)) {
        if (token) add.call(this, token);
      }
      return this;
    }
    write() { this.element.setAttribute('sandbox', tokensOf(this).join(' ')); }
    get length() { return this.sync().size; }
    get value() { return this.element.getAttribute('sandbox') || ''; }
    set value(text) { this.element.setAttribute('sandbox', String(text)); }
    item(index) { return tokensOf(this.sync())[index] ?? null; }
    contains(token) { return has.call(this.sync(), String(token)); }
    add(...tokens) {
      tokens = tokens.map((t) => this.validate(t));
      this.sync();
      for (const token of tokens) add.call(this, token);
      this.write();
    }
    remove(...tokens) {
      tokens = tokens.map((t) => this.validate(t));
      this.sync();
      for (const token of tokens) remove.call(this, token);
      this.write();
    }
    toggle(token, force) {
      token = this.validate(token);
      const present = has.call(this.sync(), token);
      if (present && force !== true) {
        remove.call(this, token);
        this.write();
        return false;
      }
      if (!present && force !== false) {
        add.call(this, token);
        this.write();
        return true;
      }
      return present;
    }
    replace(token, newToken) {
      token = this.validate(token);
      newToken = this.validate(newToken);
      if (!has.call(this.sync(), token)) return false;
      const tokens = tokensOf(this).map((t) => (t === token ? newToken : t));
      clear.call(this);
      for (const t of tokens) add.call(this, t);
      this.write();
      return true;
    }
    supports(token) { return kTokens.has(String(token).toLowerCase()); }
    toString() { return this.value; }
    [Symbol.iterator]() { return values.call(this.sync()); }
    values() { return values.call(this.sync()); }
    forEach(callback, thisArg) {
      tokensOf(this.sync()).forEach((t, i) => callback.call(thisArg, t, i, this));
    }
  };
}

const IFrame = dom.HTMLIFrameElement;
if (IFrame) {
  Object.defineProperty(IFrame.prototype, 'sandbox', {
    get() {
      let list = lists.get(this);
      if (!list) {
        // The base list reads the class attribute; this one reads its own.
        SandboxTokenList ??= listClass(this.classList.constructor);
        list = new SandboxTokenList(this);
        Object.defineProperty(list, 'element', { value: this });
        lists.set(this, list);
      }
      return list.sync();
    },
    set(value) { this.setAttribute('sandbox', String(value)); },
    configurable: true,
    enumerable: true,
  });
}
