// The global scope of a page's dedicated worker: `self` as an event target
// (DedicatedWorkerGlobalScope over WorkerGlobalScope over EventTarget), the
// event classes (the worker's XMLHttpRequest and WebSocket take theirs
// from here), DOMException, AbortController, performance, the worker's
// navigator and location, queueMicrotask and importScripts. Runs once in
// the worker's context, before the text and data globals (page_data.js),
// which take the Event, EventTarget and DOMException made here. Answers
// the functions the host calls: `dispatch(type, data, ports)` for a
// message, `setOnLine(online)`, `addResourceTiming(url, type, facts)` for a
// fetch the owner made, and `fireError(message, filename, line,
// column, error)`, true when a listener handled the error.
(function (natives) {
  'use strict';
  const scope = globalThis;
  const { post, close, reportError, now, timeOrigin, facts, scriptUrl,
    importScripts: importNative } = natives;

  function expose(name, value) {
    Object.defineProperty(scope, name,
      { value, writable: true, configurable: true, enumerable: false });
  }
  function nameClass(Class, tag) {
    Object.defineProperty(Class.prototype, Symbol.toStringTag,
      { value: tag, configurable: true });
  }
  const argumentsError = (where, required, given) => new TypeError(
    `Failed to execute ${where}: ${required} argument${required > 1 ? 's' : ''}` +
    ` required, but only ${given} present.`);

  // --- DOMException ------------------------------------------------------

  const kExceptionCodes = {
    IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4,
    InvalidCharacterError: 5, NoModificationAllowedError: 7, NotFoundError: 8,
    NotSupportedError: 9, InvalidStateError: 11, SyntaxError: 12,
    InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
    TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20,
    URLMismatchError: 21, QuotaExceededError: 22, TimeoutError: 23,
    InvalidNodeTypeError: 24, DataCloneError: 25,
  };
  class DOMException extends Error {
    constructor(message = '', name = 'Error') {
      super(String(message));
      Object.defineProperty(this, 'name',
        { value: String(name), configurable: true, writable: true });
    }
    get code() { return kExceptionCodes[this.name] || 0; }
  }
  nameClass(DOMException, 'DOMException');

  // --- Events ------------------------------------------------------------

  const kState = Symbol('event');
  class Event {
    constructor(type, init = undefined) {
      if (arguments.length < 1) {
        throw argumentsError("'constructor' on 'Event'", 1, 0);
      }
      this[kState] = {
        type: String(type), bubbles: !!(init && init.bubbles),
        cancelable: !!(init && init.cancelable),
        composed: !!(init && init.composed), canceled: false, stop: false,
        stopNow: false, target: null, currentTarget: null, phase: 0,
        dispatching: false, timeStamp: now(),
      };
    }
    get type() { return this[kState].type; }
    get bubbles() { return this[kState].bubbles; }
    get cancelable() { return this[kState].cancelable; }
    get composed() { return this[kState].composed; }
    get defaultPrevented() { return this[kState].canceled; }
    get returnValue() { return !this[kState].canceled; }
    set returnValue(value) { if (!value) this.preventDefault(); }
    get target() { return this[kState].target; }
    get srcElement() { return this[kState].target; }
    get currentTarget() { return this[kState].currentTarget; }
    get eventPhase() { return this[kState].phase; }
    get timeStamp() { return this[kState].timeStamp; }
    get isTrusted() { return false; }
    get cancelBubble() { return this[kState].stop; }
    set cancelBubble(value) { if (value) this[kState].stop = true; }
    composedPath() {
      return this[kState].dispatching ? [this[kState].currentTarget] : [];
    }
    preventDefault() {
      if (this[kState].cancelable) this[kState].canceled = true;
    }
    stopPropagation() { this[kState].stop = true; }
    stopImmediatePropagation() {
      this[kState].stop = true;
      this[kState].stopNow = true;
    }
  }
  for (const [name, value] of [['NONE', 0], ['CAPTURING_PHASE', 1],
    ['AT_TARGET', 2], ['BUBBLING_PHASE', 3]]) {
    Object.defineProperty(Event, name, { value });
    Object.defineProperty(Event.prototype, name, { value });
  }
  nameClass(Event, 'Event');

  class CustomEvent extends Event {
    #detail;
    constructor(type, init = {}) {
      super(type, init);
      this.#detail = init && init.detail !== undefined ? init.detail : null;
    }
    get detail() { return this.#detail; }
  }
  nameClass(CustomEvent, 'CustomEvent');

  class MessageEvent extends Event {
    #init;
    constructor(type, init = {}) {
      super(type, init);
      this.#init = {
        data: init && init.data !== undefined ? init.data : null,
        origin: String((init && init.origin) ?? ''),
        lastEventId: String((init && init.lastEventId) ?? ''),
        source: (init && init.source) ?? null,
        ports: Object.freeze(init && init.ports ? [...init.ports] : []),
      };
    }
    get data() { return this.#init.data; }
    get origin() { return this.#init.origin; }
    get lastEventId() { return this.#init.lastEventId; }
    get source() { return this.#init.source; }
    get ports() { return this.#init.ports; }
  }
  nameClass(MessageEvent, 'MessageEvent');

  class ErrorEvent extends Event {
    #init;
    constructor(type, init = {}) {
      super(type, init);
      this.#init = {
        message: String((init && init.message) ?? ''),
        filename: String((init && init.filename) ?? ''),
        lineno: Number((init && init.lineno) || 0),
        colno: Number((init && init.colno) || 0),
        error: init ? init.error : undefined,
      };
    }
    get message() { return this.#init.message; }
    get filename() { return this.#init.filename; }
    get lineno() { return this.#init.lineno; }
    get colno() { return this.#init.colno; }
    get error() { return this.#init.error; }
  }
  nameClass(ErrorEvent, 'ErrorEvent');

  class CloseEvent extends Event {
    #init;
    constructor(type, init = {}) {
      super(type, init);
      this.#init = { wasClean: !!(init && init.wasClean),
        code: Number((init && init.code) || 0),
        reason: String((init && init.reason) ?? '') };
    }
    get wasClean() { return this.#init.wasClean; }
    get code() { return this.#init.code; }
    get reason() { return this.#init.reason; }
  }
  nameClass(CloseEvent, 'CloseEvent');

  class PromiseRejectionEvent extends Event {
    #init;
    constructor(type, init = {}) {
      super(type, init);
      this.#init = { promise: init && init.promise,
        reason: init ? init.reason : undefined };
    }
    get promise() { return this.#init.promise; }
    get reason() { return this.#init.reason; }
  }
  nameClass(PromiseRejectionEvent, 'PromiseRejectionEvent');

  // Each target's listeners by type, in the order they were added. The
  // worker's global is a target without being made by the constructor.
  const listenersOf = new WeakMap();
  const targetOf = (value) => (value === undefined || value === null
    ? scope : value);
  const captureOf = (options) => (typeof options === 'boolean' ? options
    : !!(options && options.capture));

  class EventTarget {
    addEventListener(type, listener, options = undefined) {
      if (arguments.length < 2) {
        throw argumentsError("'addEventListener' on 'EventTarget'", 2,
          arguments.length);
      }
      if (listener === null || listener === undefined) return;
      if (typeof listener !== 'function' && typeof listener !== 'object') {
        throw new TypeError("Failed to execute 'addEventListener' on " +
          "'EventTarget': The callback provided as parameter 2 is not an " +
          'object.');
      }
      const target = targetOf(this);
      const capture = captureOf(options);
      const signal = options && typeof options === 'object'
        ? options.signal : undefined;
      if (signal && signal.aborted) return;
      let byType = listenersOf.get(target);
      if (!byType) listenersOf.set(target, byType = new Map());
      const list = byType.get(String(type)) || [];
      byType.set(String(type), list);
      if (list.some((entry) => entry.listener === listener &&
          entry.capture === capture)) {
        return;
      }
      const entry = { listener, capture, removed: false,
        once: !!(options && typeof options === 'object' && options.once) };
      list.push(entry);
      if (signal && typeof signal.addEventListener === 'function') {
        signal.addEventListener('abort',
          () => this.removeEventListener(type, listener, { capture }));
      }
    }
    removeEventListener(type, listener, options = undefined) {
      const byType = listenersOf.get(targetOf(this));
      const list = byType && byType.get(String(type));
      if (!list) return;
      const capture = captureOf(options);
      const at = list.findIndex((entry) => entry.listener === listener &&
        entry.capture === capture);
      if (at >= 0) {
        list[at].removed = true;
        list.splice(at, 1);
      }
    }
    dispatchEvent(event) {
      if (!(event instanceof Event)) {
        throw new TypeError("Failed to execute 'dispatchEvent' on " +
          "'EventTarget': parameter 1 is not of type 'Event'.");
      }
      const state = event[kState];
      if (state.dispatching) {
        throw new DOMException("Failed to execute 'dispatchEvent' on " +
          "'EventTarget': The event is already being dispatched.",
          'InvalidStateError');
      }
      const target = targetOf(this);
      state.dispatching = true;
      state.target = target;
      state.currentTarget = target;
      state.phase = 2;
      const byType = listenersOf.get(target);
      const list = byType ? [...(byType.get(state.type) || [])] : [];
      for (const entry of list) {
        if (state.stopNow) break;
        if (entry.removed) continue;
        if (entry.once) this.removeEventListener(state.type, entry.listener,
          { capture: entry.capture });
        try {
          if (typeof entry.listener === 'function') {
            entry.listener.call(target, event);
          } else if (typeof entry.listener.handleEvent === 'function') {
            entry.listener.handleEvent(event);
          }
        } catch (error) {
          // One listener's throw does not stop the others.
          reportError(error);
        }
      }
      state.dispatching = false;
      state.currentTarget = null;
      state.phase = 0;
      state.stop = false;
      state.stopNow = false;
      return !state.canceled;
    }
  }
  nameClass(EventTarget, 'EventTarget');

  // `on<type>` properties, each a listener added when first set.
  function defineHandlers(prototype, names) {
    const handlers = new WeakMap();
    for (const name of names) {
      const type = name.slice(2);
      Object.defineProperty(prototype, name, {
        get() {
          const own = handlers.get(targetOf(this));
          return (own && own[name] && own[name].value) || null;
        },
        set(value) {
          const target = targetOf(this);
          let own = handlers.get(target);
          if (!own) handlers.set(target, own = { __proto__: null });
          const callable = typeof value === 'function' ? value : null;
          if (!own[name]) {
            if (!callable) return;
            const slot = { value: callable };
            own[name] = slot;
            // A handler returning false cancels; onerror's returning true
            // does.
            slot.listener = function (event) {
              if (!slot.value) return;
              const result = name === 'onerror' && event instanceof ErrorEvent
                ? slot.value.call(this, event.message, event.filename,
                  event.lineno, event.colno, event.error)
                : slot.value.call(this, event);
              if (name === 'onerror' ? result === true : result === false) {
                event.preventDefault();
              }
            };
            EventTarget.prototype.addEventListener.call(target, type,
              slot.listener);
            return;
          }
          own[name].value = callable;
        },
        enumerable: true,
        configurable: true,
      });
    }
  }

  // --- AbortController ---------------------------------------------------

  const kAborted = Symbol('aborted');
  const kReason = Symbol('reason');
  let constructingSignal = false;
  class AbortSignal extends EventTarget {
    constructor() {
      if (!constructingSignal) throw new TypeError('Illegal constructor');
      super();
      this[kAborted] = false;
      this[kReason] = undefined;
    }
    get aborted() { return this[kAborted]; }
    get reason() { return this[kReason]; }
    throwIfAborted() {
      if (this[kAborted]) throw this[kReason];
    }
    static abort(reason) {
      const signal = makeSignal();
      signalAbort(signal, reason);
      return signal;
    }
  }
  defineHandlers(AbortSignal.prototype, ['onabort']);
  nameClass(AbortSignal, 'AbortSignal');
  function makeSignal() {
    constructingSignal = true;
    try {
      return new AbortSignal();
    } finally {
      constructingSignal = false;
    }
  }
  function signalAbort(signal, reason) {
    if (signal[kAborted]) return;
    signal[kAborted] = true;
    signal[kReason] = reason === undefined
      ? new DOMException('signal is aborted without reason', 'AbortError')
      : reason;
    signal.dispatchEvent(new Event('abort'));
  }
  class AbortController {
    #signal = makeSignal();
    get signal() { return this.#signal; }
    abort(reason) { signalAbort(this.#signal, reason); }
  }
  nameClass(AbortController, 'AbortController');

  // --- performance -------------------------------------------------------

  const kFields = Symbol('fields');
  class PerformanceEntry {
    get name() { return this[kFields].name; }
    get entryType() { return this[kFields].entryType; }
    get startTime() { return this[kFields].startTime; }
    get duration() { return this[kFields].duration; }
    toJSON() {
      const { name, entryType, startTime, duration } = this[kFields];
      return { name, entryType, startTime, duration };
    }
  }
  class PerformanceMark extends PerformanceEntry {
    get detail() { return this[kFields].detail; }
  }
  class PerformanceMeasure extends PerformanceEntry {
    get detail() { return this[kFields].detail; }
  }
  const entryOf = (Class, fields) => {
    const made = Object.create(Class.prototype);
    made[kFields] = fields;
    return made;
  };
  // The worker's fetches, as the page's resource entries have them (the
  // owner's loader gives the facts, on the worker's clock, detail zeroed
  // unless the resource's origin allows it).
  const kResourceFields = ['initiatorType', 'deliveryType', 'nextHopProtocol',
    'workerStart', 'redirectStart', 'redirectEnd', 'fetchStart',
    'domainLookupStart', 'domainLookupEnd', 'connectStart', 'connectEnd',
    'secureConnectionStart', 'requestStart', 'responseStart', 'responseEnd',
    'transferSize', 'encodedBodySize', 'decodedBodySize', 'responseStatus',
    'renderBlockingStatus'];
  class PerformanceResourceTiming extends PerformanceEntry {
    get serverTiming() { return []; }
    toJSON() {
      const json = super.toJSON();
      for (const field of kResourceFields) json[field] = this[kFields][field];
      return json;
    }
  }
  for (const field of kResourceFields) {
    Object.defineProperty(PerformanceResourceTiming.prototype, field, {
      get() { return this[kFields][field]; },
      configurable: true,
      enumerable: true,
    });
  }
  const positive = (value) => {
    const n = Number(value);
    return Number.isFinite(n) && n > 0 ? n : 0;
  };
  const resourceFields = (facts, initiatorType) => {
    const startTime = positive(facts.start);
    const fetchStart = Math.max(startTime, facts.allowed !== false &&
      facts.redirectEnd ? positive(facts.redirectEnd) : startTime);
    const responseEnd = Math.max(fetchStart, positive(facts.end));
    const fields = {
      startTime, duration: responseEnd - startTime, initiatorType,
      deliveryType: '', nextHopProtocol: '', workerStart: 0,
      redirectStart: 0, redirectEnd: 0, fetchStart,
      domainLookupStart: 0, domainLookupEnd: 0, connectStart: 0,
      connectEnd: 0, secureConnectionStart: 0, requestStart: 0,
      responseStart: 0, responseEnd, transferSize: 0, encodedBodySize: 0,
      decodedBodySize: 0, responseStatus: positive(facts.status),
      renderBlockingStatus: 'non-blocking',
    };
    if (facts.allowed === false) return fields;
    if (facts.redirectEnd) {
      fields.redirectStart = startTime;
      fields.redirectEnd = fetchStart;
    }
    fields.domainLookupStart = fields.domainLookupEnd = fetchStart;
    fields.connectStart = fields.connectEnd = fetchStart;
    fields.requestStart = fetchStart;
    fields.responseStart = facts.responseStart
      ? Math.min(responseEnd, Math.max(fetchStart, positive(facts.responseStart)))
      : 0;
    fields.nextHopProtocol = String(facts.protocol || '');
    fields.transferSize = positive(facts.transfer);
    fields.encodedBodySize = positive(facts.encoded);
    fields.decodedBodySize = positive(facts.decoded);
    return fields;
  };
  let resources = [];
  let resourceBufferSize = 250;
  const addResourceTiming = (url, initiatorType, facts) => {
    if (resources.length >= resourceBufferSize) return;
    const fields = resourceFields(facts || {}, String(initiatorType));
    fields.name = String(url);
    fields.entryType = 'resource';
    resources.push(entryOf(PerformanceResourceTiming, fields));
  };
  const allEntries = () => [...resources, ...entries]
    .sort((a, b) => a.startTime - b.startTime);

  const entries = [];
  class Performance extends EventTarget {
    now() { return now(); }
    get timeOrigin() { return timeOrigin; }
    mark(name, options = {}) {
      if (arguments.length < 1) {
        throw argumentsError("'mark' on 'Performance'", 1, 0);
      }
      const startTime = options && options.startTime !== undefined
        ? Number(options.startTime) : now();
      if (!(startTime >= 0)) {
        throw new TypeError("Failed to execute 'mark' on 'Performance': " +
          "'startTime' cannot be negative.");
      }
      const mark = entryOf(PerformanceMark, { name: String(name),
        entryType: 'mark', startTime, duration: 0,
        detail: options && options.detail !== undefined ? options.detail
          : null });
      entries.push(mark);
      return mark;
    }
    measure(name, startOrOptions = undefined, endMark = undefined) {
      if (arguments.length < 1) {
        throw argumentsError("'measure' on 'Performance'", 1, 0);
      }
      const timeOf = (point) => {
        if (typeof point === 'number') return point;
        const marks = entries.filter((entry) => entry.entryType === 'mark' &&
          entry.name === String(point));
        if (!marks.length) {
          throw new DOMException("Failed to execute 'measure' on " +
            `'Performance': The mark '${point}' does not exist.`,
          'SyntaxError');
        }
        return marks[marks.length - 1].startTime;
      };
      let start = 0;
      let end;
      let detail = null;
      if (startOrOptions && typeof startOrOptions === 'object') {
        const { start: from, end: to, duration } = startOrOptions;
        detail = startOrOptions.detail ?? null;
        if (from !== undefined) start = timeOf(from);
        if (to !== undefined) end = timeOf(to);
        else if (duration !== undefined) end = start + Number(duration);
        if (from === undefined && to !== undefined &&
            duration !== undefined) {
          start = end - Number(duration);
        }
      } else if (startOrOptions !== undefined) {
        start = timeOf(startOrOptions);
      }
      if (endMark !== undefined) end = timeOf(endMark);
      if (end === undefined) end = now();
      const measure = entryOf(PerformanceMeasure, { name: String(name),
        entryType: 'measure', startTime: start, duration: end - start,
        detail });
      entries.push(measure);
      return measure;
    }
    getEntries() { return allEntries(); }
    getEntriesByType(type) {
      return allEntries().filter((entry) => entry.entryType === String(type));
    }
    getEntriesByName(name, type = undefined) {
      return allEntries().filter((entry) => entry.name === String(name) &&
        (type === undefined || entry.entryType === String(type)));
    }
    clearMarks(name = undefined) { clear('mark', name); }
    clearMeasures(name = undefined) { clear('measure', name); }
    clearResourceTimings() { resources = []; }
    setResourceTimingBufferSize(maxSize) {
      if (arguments.length < 1) {
        throw argumentsError("'setResourceTimingBufferSize' on 'Performance'",
          1, 0);
      }
      resourceBufferSize = Number(maxSize) >>> 0;
    }
    toJSON() { return { timeOrigin }; }
  }
  function clear(type, name) {
    for (let i = entries.length - 1; i >= 0; i--) {
      if (entries[i].entryType === type &&
          (name === undefined || entries[i].name === String(name))) {
        entries.splice(i, 1);
      }
    }
  }
  nameClass(PerformanceEntry, 'PerformanceEntry');
  nameClass(PerformanceMark, 'PerformanceMark');
  nameClass(PerformanceMeasure, 'PerformanceMeasure');
  nameClass(PerformanceResourceTiming, 'PerformanceResourceTiming');
  nameClass(Performance, 'Performance');
  const performance = Reflect.construct(EventTarget, [], Performance);

  // --- navigator and location ---------------------------------------------

  const languages = Object.freeze(facts.languages.length
    ? [...facts.languages] : ['en-US']);
  class WorkerNavigator {
    get userAgent() { return facts.userAgent; }
    get appVersion() { return facts.userAgent.replace(/^Mozilla\//, ''); }
    get appName() { return 'Netscape'; }
    get appCodeName() { return 'Mozilla'; }
    get product() { return 'Gecko'; }
    get language() { return languages[0]; }
    get languages() { return languages; }
    get platform() { return facts.platform; }
    get hardwareConcurrency() { return facts.hardwareConcurrency; }
    get onLine() { return facts.onLine; }
  }
  nameClass(WorkerNavigator, 'WorkerNavigator');
  const navigator = Object.create(WorkerNavigator.prototype);

  // The worker's URL, read through the world's URL class once it exists.
  let parsed = null;
  const part = (name) => (parsed ??= new scope.URL(scriptUrl))[name];
  class WorkerLocation {
    get href() { return part('href'); }
    get origin() { return part('origin'); }
    get protocol() { return part('protocol'); }
    get host() { return part('host'); }
    get hostname() { return part('hostname'); }
    get port() { return part('port'); }
    get pathname() { return part('pathname'); }
    get search() { return part('search'); }
    get hash() { return part('hash'); }
    toString() { return part('href'); }
  }
  nameClass(WorkerLocation, 'WorkerLocation');
  const location = Object.create(WorkerLocation.prototype);

  // --- the global scope ----------------------------------------------------

  class WorkerGlobalScope extends EventTarget {
    get self() { return scope; }
    get location() { return location; }
    get navigator() { return navigator; }
    get performance() { return performance; }
    importScripts(...urls) {
      if (facts.module) {
        throw new TypeError("Failed to execute 'importScripts' on " +
          "'WorkerGlobalScope': Module scripts don't support importScripts().");
      }
      // Each URL resolves against the worker's before any loads.
      const resolved = urls.map((url) => {
        const text = String(url);
        let href;
        try {
          href = new scope.URL(text, scriptUrl).href;
        } catch {
          throw new DOMException("Failed to execute 'importScripts' on " +
            `'WorkerGlobalScope': The URL '${text}' is invalid.`,
          'SyntaxError');
        }
        return href;
      });
      for (const url of resolved) {
        if (!importNative(url)) {
          throw new DOMException("Failed to execute 'importScripts' on " +
            `'WorkerGlobalScope': The script at '${url}' failed to load.`,
          'NetworkError');
        }
      }
    }
    queueMicrotask(callback) {
      if (arguments.length < 1) {
        throw argumentsError("'queueMicrotask' on 'WorkerGlobalScope'", 1,
          0);
      }
      if (typeof callback !== 'function') {
        throw new TypeError("Failed to execute 'queueMicrotask' on " +
          "'WorkerGlobalScope': The callback provided as parameter 1 is " +
          'not a function.');
      }
      Promise.resolve().then(() => {
        try {
          callback();
        } catch (error) {
          reportError(error);
        }
      });
    }
    reportError(error) { reportError(error); }
  }
  defineHandlers(WorkerGlobalScope.prototype,
    ['onerror', 'ononline', 'onoffline']);

  class DedicatedWorkerGlobalScope extends WorkerGlobalScope {
    get name() { return facts.name; }
    postMessage(message, transfer = undefined) {
      if (arguments.length < 1) {
        throw argumentsError(
          "'postMessage' on 'DedicatedWorkerGlobalScope'", 1, 0);
      }
      post(message, transfer && !Array.isArray(transfer) &&
        typeof transfer === 'object' ? transfer.transfer : transfer);
    }
    close() { close(); }
  }
  defineHandlers(DedicatedWorkerGlobalScope.prototype,
    ['onmessage', 'onmessageerror']);
  // A worker that a site's documents share: they reach it through the
  // ports of its connect events, not through the global.
  class SharedWorkerGlobalScope extends WorkerGlobalScope {
    get name() { return facts.name; }
    close() { close(); }
  }
  defineHandlers(SharedWorkerGlobalScope.prototype, ['onconnect']);
  nameClass(WorkerGlobalScope, 'WorkerGlobalScope');
  nameClass(DedicatedWorkerGlobalScope, 'DedicatedWorkerGlobalScope');
  nameClass(SharedWorkerGlobalScope, 'SharedWorkerGlobalScope');
  const ScopeClass = facts.shared ? SharedWorkerGlobalScope :
    DedicatedWorkerGlobalScope;
  Object.setPrototypeOf(scope, ScopeClass.prototype);
  // Global functions work without a receiver, as a global's do.
  for (const name of ['addEventListener', 'removeEventListener',
    'dispatchEvent']) {
    expose(name, EventTarget.prototype[name]);
  }
  for (const name of ['importScripts', 'queueMicrotask', 'reportError']) {
    expose(name, WorkerGlobalScope.prototype[name]);
  }
  for (const name of facts.shared ? ['close'] : ['postMessage', 'close']) {
    expose(name, ScopeClass.prototype[name]);
  }

  for (const [name, value] of Object.entries({
    DOMException, Event, CustomEvent, MessageEvent, ErrorEvent, CloseEvent,
    PromiseRejectionEvent, EventTarget, AbortController, AbortSignal,
    Performance, PerformanceEntry, PerformanceMark, PerformanceMeasure,
    PerformanceResourceTiming, WorkerNavigator, WorkerLocation, WorkerGlobalScope,
    [ScopeClass.name]: ScopeClass,
  })) {
    expose(name, value);
  }

  return Object.freeze({
    dispatch(type, data, ports) {
      scope.dispatchEvent(new MessageEvent(type, { data, ports }));
    },
    // The page's network state changed.
    setOnLine(online) {
      if (facts.onLine === !!online) return;
      facts.onLine = !!online;
      scope.dispatchEvent(new Event(online ? 'online' : 'offline'));
    },
    addResourceTiming,
    fireError(message, filename, lineno, colno, error) {
      const event = new ErrorEvent('error', { message, filename, lineno,
        colno, error, cancelable: true });
      return !scope.dispatchEvent(event);
    },
  });
});
