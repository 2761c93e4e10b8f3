// Interfaces web code reaches for that the window lacked: StaticRange,
// MessagePort as an interface, IdleDeadline, crossOriginIsolated, a shadow
// root's mode, XMLDocument and navigator.locks. Runs once in each world, over that world's classes.
(function(natives) {
  'use strict';
  const global = globalThis;
  const define = (name, value) => Object.defineProperty(global, name,
    { value, writable: true, configurable: true });
  const tag = (Class, name) => Object.defineProperty(Class.prototype,
    Symbol.toStringTag, { value: name, configurable: true });
  const illegal = () => { throw new TypeError('Illegal constructor'); };
  const { Event, Node, DOMException } = global;

  // A range that does not follow changes to the tree.
  if (typeof Node === 'function') {
    const ranges = new WeakMap();
    class StaticRange {
      constructor(init) {
        if (arguments.length < 1 || init === null || typeof init !== 'object') {
          throw new TypeError("Failed to construct 'StaticRange': " +
            '1 argument required, but only 0 present.');
        }
        const nodes = [init.startContainer, init.endContainer];
        for (const node of nodes) {
          if (!(node instanceof Node)) {
            throw new TypeError("Failed to construct 'StaticRange': " +
              "member startContainer is not of type 'Node'.");
          }
          if (node.nodeType === Node.DOCUMENT_TYPE_NODE ||
              node.nodeType === Node.ATTRIBUTE_NODE) {
            throw new DOMException("Failed to construct 'StaticRange': " +
              'The container is not a valid node.', 'InvalidNodeTypeError');
          }
        }
        ranges.set(this, {
          startContainer: init.startContainer,
          startOffset: Number(init.startOffset) >>> 0,
          endContainer: init.endContainer,
          endOffset: Number(init.endOffset) >>> 0,
        });
      }
    }
    for (const name of ['startContainer', 'startOffset', 'endContainer',
      'endOffset']) {
      Object.defineProperty(StaticRange.prototype, name, {
        get() {
          const range = ranges.get(this);
          if (!range) throw new TypeError('Illegal invocation');
          return range[name];
        },
        configurable: true, enumerable: true,
      });
    }
    Object.defineProperty(StaticRange.prototype, 'collapsed', {
      get() {
        const range = ranges.get(this);
        if (!range) throw new TypeError('Illegal invocation');
        return range.startContainer === range.endContainer &&
          range.startOffset === range.endOffset;
      },
      configurable: true, enumerable: true,
    });
    tag(StaticRange, 'StaticRange');
    define('StaticRange', StaticRange);
  }

  // The ports a MessageChannel makes, as an interface.
  if (typeof global.MessagePort !== 'function') {
    const MessagePort = function MessagePort() { illegal(); };
    MessagePort.prototype = Object.create(
      typeof global.EventTarget === 'function' ?
        global.EventTarget.prototype : Object.prototype, {
        constructor: { value: MessagePort, writable: true, configurable: true },
        [Symbol.toStringTag]: { value: 'MessagePort', configurable: true },
      });
    Object.defineProperty(MessagePort, Symbol.hasInstance, {
      value: (value) => natives.isPort(value),
    });
    define('MessagePort', MessagePort);
  }

  // What an idle callback is given.
  if (typeof global.requestIdleCallback === 'function') {
    const request = global.requestIdleCallback;
    const deadlines = new WeakMap();
    class IdleDeadline {
      constructor() { illegal(); }
      timeRemaining() {
        const inner = deadlines.get(this);
        if (!inner) throw new TypeError('Illegal invocation');
        return inner.timeRemaining();
      }
      get didTimeout() {
        const inner = deadlines.get(this);
        if (!inner) throw new TypeError('Illegal invocation');
        return inner.didTimeout;
      }
    }
    tag(IdleDeadline, 'IdleDeadline');
    define('IdleDeadline', IdleDeadline);
    const requestIdleCallback = {
      requestIdleCallback(callback, options) {
        if (typeof callback !== 'function') {
          return request.call(this, callback, options);
        }
        return request.call(this, (inner) => {
          const deadline = Object.create(IdleDeadline.prototype);
          deadlines.set(deadline, inner);
          return callback(deadline);
        }, options);
      },
    }.requestIdleCallback;
    define('requestIdleCallback', requestIdleCallback);
  }

  // The interfaces of the navigator's objects, for `instanceof` and
  // their names (the objects are made before this runs, or not at all
  // where the context may not have them).
  if (typeof global.navigator === 'object' && global.navigator) {
    const owners = {
      Permissions: 'permissions', Clipboard: 'clipboard',
      MediaDevices: 'mediaDevices', StorageManager: 'storage',
      ServiceWorkerContainer: 'serviceWorker',
    };
    for (const [name, member] of Object.entries(owners)) {
      if (name in global) continue;
      let value;
      try { value = global.navigator[member]; } catch { continue; }
      if (!value || typeof value !== 'object') continue;
      const Class = value.constructor;
      if (typeof Class !== 'function' || Class.name !== name) continue;
      if (!Object.prototype.hasOwnProperty.call(Class.prototype,
        Symbol.toStringTag)) {
        tag(Class, name);
      }
      define(name, Class);
    }
  }
  if (!('clientInformation' in global) &&
      typeof global.navigator === 'object') {
    Object.defineProperty(global, 'clientInformation', {
      get() { return global.navigator; },
      set(value) {
        Object.defineProperty(global, 'clientInformation',
          { value, writable: true, configurable: true, enumerable: true });
      },
      configurable: true, enumerable: true,
    });
  }

  // No page here is isolated from other origins.
  Object.defineProperty(global, 'crossOriginIsolated', {
    get() { return false; }, configurable: true, enumerable: true,
  });

  // A shadow root's mode: an open one is its host's shadowRoot.
  if (typeof global.ShadowRoot === 'function' &&
      !('mode' in global.ShadowRoot.prototype)) {
    Object.defineProperty(global.ShadowRoot.prototype, 'mode', {
      get() {
        const host = this.host;
        return host && host.shadowRoot === this ? 'open' : 'closed';
      },
      configurable: true, enumerable: true,
    });
  }

  // A document that is not HTML (an XML page, or one a parser made).
  if (typeof global.Document === 'function' &&
      typeof global.HTMLDocument === 'function' &&
      typeof global.XMLDocument !== 'function') {
    const Document = global.Document;
    const HTMLDocument = global.HTMLDocument;
    const XMLDocument = function XMLDocument() { illegal(); };
    XMLDocument.prototype = Object.create(Document.prototype, {
      constructor: { value: XMLDocument, writable: true, configurable: true },
      [Symbol.toStringTag]: { value: 'XMLDocument', configurable: true },
    });
    Object.setPrototypeOf(XMLDocument, Document);
    Object.defineProperty(XMLDocument, Symbol.hasInstance, {
      value: (value) => value instanceof Document &&
        !(value instanceof HTMLDocument),
    });
    define('XMLDocument', XMLDocument);
  }

  // Web locks: exclusive or shared by name, granted in order,
  // `ifAvailable`, `steal` and `signal`. A frame's worlds ask the browser,
  // which keeps them for the origin across frames, windows and renderers;
  // other scopes keep their own.
  const navigator = global.navigator;
  let deliverLock;
  if (navigator && !('locks' in navigator)) {
    const browser = natives.browserLocks();
    const answers = new Map();  // request id => (answer) => void
    deliverLock = (id, answer) => {
      const take = answers.get(id);
      if (!take) return false;
      take(answer);
      return true;
    };
    const securityError = (method) => new DOMException("Failed to execute '" +
      method + "' on 'LockManager': Access to the Locks API is denied in " +
      'this context.', 'SecurityError');
    const inactive = (method) => new DOMException("Failed to execute '" +
      method + "' on 'LockManager': The document is not fully active.",
    'InvalidStateError');
    const opaque = () => String(global.origin !== undefined ? global.origin :
      (global.location && global.location.origin)) === 'null';
    const held = [];     // { name, mode, lock }
    const waiting = [];  // { name, mode, grant, lock }
    const infos = new WeakMap();
    class Lock {
      constructor() { illegal(); }
      get name() { return infos.get(this).name; }
      get mode() { return infos.get(this).mode; }
    }
    tag(Lock, 'Lock');
    const grantable = (name, mode) => held.every((h) => h.name !== name ||
      (mode === 'shared' && h.mode === 'shared'));
    const pump = () => {
      for (let i = 0; i < waiting.length; i++) {
        const entry = waiting[i];
        // Requests of a name are granted in the order they came.
        const earlier = waiting.slice(0, i).some((w) => w.name === entry.name);
        if (earlier || !grantable(entry.name, entry.mode)) continue;
        waiting.splice(i, 1);
        i--;
        entry.grant();
      }
    };
    const makeLock = (name, mode) => {
      const lock = Object.create(Lock.prototype);
      infos.set(lock, { name, mode });
      return lock;
    };
    // A request the browser grants: the lock is held until the callback's
    // promise settles, or until another request steals it.
    const askBrowser = (name, mode, options, signal, callback) =>
      new Promise((resolve, reject) => {
        const flag = options.steal ? 'steal' :
          (options.ifAvailable ? 'ifAvailable' : '');
        let granted = false;
        let ended = false;   // the browser holds nothing for it
        let settled = false;
        const id = natives.lockSend(0, 'request', name, mode, flag);
        if (!id) {
          reject(inactive('request'));
          return;
        }
        const end = () => {
          if (ended) return;
          ended = true;
          natives.lockSend(id, 'release');
        };
        const finish = (ok, value) => {
          if (settled) return;
          settled = true;
          answers.delete(id);
          if (signal) signal.removeEventListener('abort', abort);
          if (ok) resolve(value); else reject(value);
        };
        const abort = () => {
          if (granted) return;
          end();
          finish(false, signal.reason);
        };
        if (signal) signal.addEventListener('abort', abort);
        const run = (lock) => {
          const result = new Promise((settle) => setTimeout(() => {
            try {
              settle(callback(lock));
            } catch (error) {
              settle(Promise.reject(error));
            }
          }, 0));
          // The lock goes before the request's promise settles.
          result.then((value) => { end(); finish(true, value); },
            (error) => { end(); finish(false, error); });
        };
        answers.set(id, (answer) => {
          if (settled) return;
          if (answer === 'granted' && !granted) {
            granted = true;
            run(makeLock(name, mode));
          } else if (answer === 'unavailable') {
            ended = true;
            granted = true;
            run(null);
          } else if (answer === 'stolen') {
            ended = true;
            finish(false, new DOMException('The lock request is aborted.',
              'AbortError'));
          } else if (answer === 'refused') {
            ended = true;
            finish(false, securityError('request'));
          }
        });
      });
    class LockManager {
      constructor() { illegal(); }
      request(name, optionsOrCallback, maybeCallback) {
        const callback = typeof optionsOrCallback === 'function' ?
          optionsOrCallback : maybeCallback;
        const options = typeof optionsOrCallback === 'function' ? {} :
          (optionsOrCallback || {});
        if (typeof callback !== 'function') {
          return Promise.reject(new TypeError("Failed to execute 'request' " +
            "on 'LockManager': The callback provided as parameter 3 is not " +
            'a function.'));
        }
        const text = String(name);
        const mode = options.mode === undefined ? 'exclusive' :
          String(options.mode);
        if (mode !== 'exclusive' && mode !== 'shared') {
          return Promise.reject(new TypeError("Failed to execute 'request' " +
            "on 'LockManager': The provided value '" + mode +
            "' is not a valid enum value of type LockMode."));
        }
        if (text.startsWith('-')) {
          return Promise.reject(new DOMException("Failed to execute " +
            "'request' on 'LockManager': Names cannot start with '-'.",
          'NotSupportedError'));
        }
        const signal = options.signal;
        if (signal && options.ifAvailable) {
          return Promise.reject(new DOMException("Failed to execute " +
            "'request' on 'LockManager': The 'signal' and 'ifAvailable' " +
            'options cannot be used together.', 'NotSupportedError'));
        }
        if (options.steal && (options.ifAvailable || mode !== 'exclusive' ||
            signal)) {
          return Promise.reject(new DOMException("Failed to execute " +
            "'request' on 'LockManager': The 'steal' option may only be " +
            "used with 'exclusive' locks, without 'ifAvailable' or 'signal'.",
          'NotSupportedError'));
        }
        if (signal && signal.aborted) {
          return Promise.reject(signal.reason);
        }
        if (browser) {
          if (opaque()) return Promise.reject(securityError('request'));
          return askBrowser(text, mode, options, signal, callback);
        }
        return new Promise((resolve, reject) => {
          const run = (lock) => {
            const entry = lock && { name: text, mode, lock };
            if (entry) held.push(entry);
            // The callback runs after the grant, in a task of its own.
            const result = new Promise((settle) => setTimeout(() => {
              try {
                settle(callback(lock));
              } catch (error) {
                settle(Promise.reject(error));
              }
            }, 0));
            // The lock goes before the request's promise settles.
            const release = () => {
              if (!entry) return;
              const at = held.indexOf(entry);
              if (at >= 0) held.splice(at, 1);
              pump();
            };
            result.then((value) => { release(); resolve(value); },
              (error) => { release(); reject(error); });
          };
          if (options.ifAvailable &&
              (!grantable(text, mode) || waiting.some((w) => w.name === text))) {
            run(null);
            return;
          }
          const entry = { name: text, mode };
          entry.grant = () => {
            if (signal) signal.removeEventListener('abort', entry.abort);
            run(makeLock(text, mode));
          };
          if (signal) {
            entry.abort = () => {
              const at = waiting.indexOf(entry);
              if (at < 0) return;
              waiting.splice(at, 1);
              reject(signal.reason);
              pump();
            };
            signal.addEventListener('abort', entry.abort);
          }
          waiting.push(entry);
          pump();
        });
      }
      async query() {
        if (browser) {
          if (opaque()) throw securityError('query');
          return new Promise((resolve, reject) => {
            const id = natives.lockSend(0, 'query');
            if (!id) {
              reject(inactive('query'));
              return;
            }
            answers.set(id, (answer) => {
              answers.delete(id);
              if (answer === 'refused') reject(securityError('query'));
              else resolve(JSON.parse(answer));
            });
          });
        }
        const info = ({ name, mode }) => ({ name, mode, clientId: '' });
        return {
          held: held.map(info),
          pending: waiting.map(info),
        };
      }
    }
    tag(LockManager, 'LockManager');
    define('LockManager', LockManager);
    define('Lock', Lock);
    const locks = Object.create(LockManager.prototype);
    const proto = Object.getPrototypeOf(navigator);
    Object.defineProperty(proto || navigator, 'locks', {
      get() { return locks; }, configurable: true, enumerable: true,
    });
  }
  return deliverLock;
})
