// The window's `performance`: the document's clock (milliseconds since
// the navigation started, else since the window was made, at the host's
// monotonic clock's resolution), its origin on the wall clock, the user
// timing marks and measures, the document's own load and the loads of its
// subresources as the host reports them.
import { Event, EventTarget } from 'linkedom';
import { natives } from './natives.js';

const monotonicNow = natives.monotonicNow || (() => Date.now());

const kOrigin = Symbol('origin');
const kTimeOrigin = Symbol('timeOrigin');
const kEntries = Symbol('entries');
const kFields = Symbol('fields');
const kResources = Symbol('resources');
const kPending = Symbol('pending');
const kBufferSize = Symbol('bufferSize');
const kFullQueued = Symbol('fullQueued');
const kNavigation = Symbol('navigation');
const kDom = Symbol('dom');
const kWatchers = Symbol('watchers');
const kHandlers = Symbol('handlers');
const kToken = Symbol('token');
const kPerformance = Symbol('performance');

export class PerformanceEntry {
  get name() { return this[kFields].name; }
  get entryType() { return this[kFields].entryType; }
  get startTime() { return this[kFields].startTime; }
  get duration() { return this[kFields].duration; }
}

export class PerformanceMark extends PerformanceEntry {
  get detail() { return this[kFields].detail; }
}

export class PerformanceMeasure extends PerformanceEntry {
  get detail() { return this[kFields].detail; }
}

function entry(Class, fields) {
  const made = Object.create(Class.prototype);
  made[kFields] = fields;
  return made;
}

function syntaxError(message) {
  const error = new Error(`Failed to execute 'measure' on 'Performance': ${message}`);
  error.name = 'SyntaxError';
  return error;
}

export class Performance extends EventTarget {
  constructor(token) {
    if (token !== kToken) throw new TypeError('Illegal constructor');
    super();
  }
  now() { return monotonicNow() - this[kOrigin]; }
  get timeOrigin() { return this[kTimeOrigin]; }

  mark(name, options = {}) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'mark' on 'Performance': " +
        '1 argument required, but only 0 present.');
    }
    const startTime = options && options.startTime !== undefined
      ? Number(options.startTime) : this.now();
    if (!(startTime >= 0)) {
      throw new TypeError("Failed to execute 'mark' on 'Performance': " +
        "'startTime' cannot be negative.");
    }
    const mark = entry(PerformanceMark, {
      name: String(name), entryType: 'mark', startTime, duration: 0,
      detail: options && options.detail !== undefined ? options.detail : null,
    });
    this[kEntries].push(mark);
    announce(this, mark);
    return mark;
  }

  measure(name, startOrOptions, endMark) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'measure' on 'Performance': " +
        '1 argument required, but only 0 present.');
    }
    const timeOf = (point) => {
      if (typeof point === 'number') return point;
      const marks = this[kEntries].filter((e) => e.entryType === 'mark' &&
        e.name === String(point));
      if (!marks.length) throw syntaxError(`The mark '${point}' does not exist.`);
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
      if (duration !== undefined) {
        if (from !== undefined) end = start + Number(duration);
        else if (to !== undefined) start = end - Number(duration);
      }
    } else if (startOrOptions !== undefined) {
      start = timeOf(startOrOptions);
    }
    if (endMark !== undefined) end = timeOf(endMark);
    if (end === undefined) end = this.now();
    const measure = entry(PerformanceMeasure, {
      name: String(name), entryType: 'measure', startTime: start,
      duration: end - start, detail,
    });
    this[kEntries].push(measure);
    announce(this, measure);
    return measure;
  }

  getEntries() { return sorted(allEntries(this)); }
  getEntriesByType(type) {
    return sorted(allEntries(this).filter((e) => e.entryType === String(type)));
  }
  getEntriesByName(name, type) {
    return sorted(allEntries(this).filter((e) => e.name === String(name) &&
      (type === undefined || e.entryType === String(type))));
  }
  clearMarks(name) { clear(this, 'mark', name); }
  clearMeasures(name) { clear(this, 'measure', name); }
  clearResourceTimings() { this[kResources] = []; }
  setResourceTimingBufferSize(maxSize) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'setResourceTimingBufferSize' " +
        "on 'Performance': 1 argument required, but only 0 present.");
    }
    this[kBufferSize] = Number(maxSize) >>> 0;
  }
  get timing() {
    return this[kTiming] ??= made(PerformanceTiming, this);
  }
  get navigation() {
    return this[kLegacyNavigation] ??= made(PerformanceNavigation, this);
  }
  get onresourcetimingbufferfull() {
    return (this[kHandlers] && this[kHandlers].full) || null;
  }
  set onresourcetimingbufferfull(value) {
    const handlers = this[kHandlers] ??= {};
    if (handlers.full) {
      this.removeEventListener('resourcetimingbufferfull', handlers.full);
    }
    handlers.full = typeof value === 'function' ? value : null;
    if (handlers.full) {
      this.addEventListener('resourcetimingbufferfull', handlers.full);
    }
  }
}
const kTiming = Symbol('timing');
const kLegacyNavigation = Symbol('legacyNavigation');

function made(Class, performance) {
  const object = Object.create(Class.prototype);
  object[kPerformance] = performance;
  return object;
}

function allEntries(performance) {
  const navigation = performance[kNavigation];
  return [...(navigation ? [navigation] : []), ...performance[kResources],
    ...performance[kEntries]];
}

function sorted(entries) {
  return [...entries].sort((a, b) => a.startTime - b.startTime);
}

// Tells the worlds' observers of a new entry.
function announce(performance, entry) {
  for (const watcher of performance[kWatchers]) {
    try {
      watcher(entry);
    } catch {}
  }
}

// A load's timing points, in milliseconds of the document's clock.
const kResourceFields = ['initiatorType', 'deliveryType', 'nextHopProtocol',
  'workerStart', 'redirectStart', 'redirectEnd', 'fetchStart',
  'domainLookupStart', 'domainLookupEnd', 'connectStart', 'connectEnd',
  'secureConnectionStart', 'requestStart', 'responseStart', 'responseEnd',
  'transferSize', 'encodedBodySize', 'decodedBodySize', 'responseStatus',
  'renderBlockingStatus'];

export class PerformanceResourceTiming extends PerformanceEntry {
  get serverTiming() { return []; }
}
for (const field of kResourceFields) {
  Object.defineProperty(PerformanceResourceTiming.prototype, field, {
    get() { return this[kFields][field]; },
    configurable: true,
    enumerable: true,
  });
}

// The document's own points, from its loader and its life so far (0 for
// those still to come).
const kNavigationFields = ['unloadEventStart', 'unloadEventEnd',
  'domInteractive', 'domContentLoadedEventStart', 'domContentLoadedEventEnd',
  'domComplete', 'loadEventStart', 'loadEventEnd', 'type', 'redirectCount'];

export class PerformanceNavigationTiming extends PerformanceResourceTiming {
  get duration() { return this[kFields].dom.loadEventEnd; }
}
for (const field of kNavigationFields) {
  Object.defineProperty(PerformanceNavigationTiming.prototype, field, {
    get() {
      const fields = this[kFields];
      return field in fields.dom ? fields.dom[field] : fields[field];
    },
    configurable: true,
    enumerable: true,
  });
}

// The legacy view of the same points, on the wall clock (0 for those that
// did not happen).
const kLegacyFields = ['navigationStart', 'unloadEventStart',
  'unloadEventEnd', 'redirectStart', 'redirectEnd', 'fetchStart',
  'domainLookupStart', 'domainLookupEnd', 'connectStart', 'connectEnd',
  'secureConnectionStart', 'requestStart', 'responseStart', 'responseEnd',
  'domLoading', 'domInteractive', 'domContentLoadedEventStart',
  'domContentLoadedEventEnd', 'domComplete', 'loadEventStart',
  'loadEventEnd'];

// Points at the fetch's start or later, which may be the clock's start.
const kFetchPoints = ['fetchStart', 'domainLookupStart', 'domainLookupEnd',
  'connectStart', 'connectEnd', 'requestStart'];

export class PerformanceTiming {}
for (const field of kLegacyFields) {
  Object.defineProperty(PerformanceTiming.prototype, field, {
    get() {
      const performance = this[kPerformance];
      const origin = performance[kTimeOrigin];
      if (field === 'navigationStart') return Math.round(origin);
      const navigation = performance[kNavigation];
      const name = field === 'domLoading' ? 'responseEnd' : field;
      const value = navigation ? navigation[name] : 0;
      return value > 0 || (navigation && kFetchPoints.includes(name))
        ? Math.round(origin + value) : 0;
    },
    configurable: true,
    enumerable: true,
  });
}

const kNavigationTypes = ['navigate', 'reload', 'back_forward'];

export class PerformanceNavigation {
  get type() {
    const navigation = this[kPerformance][kNavigation];
    const index = navigation ? kNavigationTypes.indexOf(navigation.type) : 0;
    return index < 0 ? 255 : index;
  }
  get redirectCount() {
    const navigation = this[kPerformance][kNavigation];
    return navigation ? navigation.redirectCount : 0;
  }
  get TYPE_NAVIGATE() { return 0; }
  get TYPE_RELOAD() { return 1; }
  get TYPE_BACK_FORWARD() { return 2; }
  get TYPE_RESERVED() { return 255; }
}

export const performanceInterfaces = [
  ['Performance', Performance, 0],
  ['PerformanceEntry', PerformanceEntry, 0],
  ['PerformanceMark', PerformanceMark, 0],
  ['PerformanceMeasure', PerformanceMeasure, 0],
  ['PerformanceResourceTiming', PerformanceResourceTiming, 0],
  ['PerformanceNavigationTiming', PerformanceNavigationTiming, 0],
  ['PerformanceTiming', PerformanceTiming, 0],
  ['PerformanceNavigation', PerformanceNavigation, 0],
];

function clear(performance, type, name) {
  performance[kEntries] = performance[kEntries].filter((e) =>
    e.entryType !== type || (name !== undefined && e.name !== String(name)));
}

// Where the clock of `performance` starts, on the host's monotonic clock.
export function originOf(performance) {
  return performance[kOrigin];
}

// The clock of a new window, starting now.
export function makePerformance() {
  const performance = new Performance(kToken);
  performance[kOrigin] = monotonicNow();
  performance[kTimeOrigin] = Date.now();
  performance[kEntries] = [];
  performance[kResources] = [];
  performance[kPending] = [];
  performance[kBufferSize] = 250;
  performance[kFullQueued] = false;
  performance[kNavigation] = null;
  performance[kDom] = {
    unloadEventStart: 0, unloadEventEnd: 0, domInteractive: 0,
    domContentLoadedEventStart: 0, domContentLoadedEventEnd: 0,
    domComplete: 0, loadEventStart: 0, loadEventEnd: 0,
  };
  performance[kWatchers] = [];
  return performance;
}

// A point of the document's life, as it happens: 'domInteractive',
// 'domComplete', or the start or end of its DOMContentLoaded or load
// event.
export function noteDocumentTiming(performance, point) {
  if (performance && point in performance[kDom] &&
      !performance[kDom][point]) {
    performance[kDom][point] = performance.now();
  }
}

// `watcher` hears each entry added from now on.
export function watchPerformance(performance, watcher) {
  if (typeof watcher === 'function') performance[kWatchers].push(watcher);
}

// The document's clock relative to the host's monotonic clock: `time` (in
// its milliseconds) as a point of the document's timeline; 0 for none.
function pointOf(performance, time) {
  const point = Number(time) - performance[kOrigin];
  return Number(time) > 0 && Number.isFinite(point) ? Math.max(0, point) : 0;
}

function number(value) {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// The document's own load, as the browser's loader saw it (its times on
// the host's monotonic clock): the clock starts where the navigation did.
export function setNavigationTiming(performance, url, facts = {}) {
  const start = Number(facts.start);
  const origin = performance[kOrigin];
  if (start > 0 && start <= origin && origin - start < 3600e3) {
    performance[kOrigin] = start;
    performance[kTimeOrigin] -= origin - start;
  }
  const fields = resourceFields(performance, facts, 'navigation');
  Object.assign(fields, {
    name: String(url), entryType: 'navigation', startTime: 0,
    type: kNavigationTypes.includes(facts.type) ? facts.type : 'navigate',
    redirectCount: Number(facts.redirects) >>> 0,
    dom: performance[kDom],
  });
  performance[kNavigation] = entry(PerformanceNavigationTiming, fields);
}

// The fields of a load from the host's facts, detail zeroed where the
// resource's origin does not allow its timing.
function resourceFields(performance, facts, initiatorType) {
  const at = (time) => pointOf(performance, time);
  const startTime = at(facts.start);
  const fetchStart = Math.max(startTime, facts.allowed !== false &&
    facts.redirectEnd ? at(facts.redirectEnd) : startTime);
  const responseEnd = Math.max(fetchStart, at(facts.end));
  const fields = {
    startTime, duration: responseEnd - startTime, initiatorType,
    deliveryType: '', nextHopProtocol: '', workerStart: 0,
    redirectStart: 0, redirectEnd: 0, fetchStart,
    domainLookupStart: 0, domainLookupEnd: 0, connectStart: 0,
    connectEnd: 0, secureConnectionStart: 0, requestStart: 0,
    responseStart: 0, responseEnd, transferSize: 0, encodedBodySize: 0,
    decodedBodySize: 0, responseStatus: number(facts.status),
    renderBlockingStatus: facts.blocking ? 'blocking' : 'non-blocking',
  };
  if (facts.allowed === false) return fields;
  if (facts.redirectEnd) {
    fields.redirectStart = startTime;
    fields.redirectEnd = fetchStart;
  }
  // The connection's own steps are not measured: they read as those of a
  // connection already open, at the fetch's start.
  fields.domainLookupStart = fields.domainLookupEnd = fetchStart;
  fields.connectStart = fields.connectEnd = fetchStart;
  fields.requestStart = fetchStart;
  fields.responseStart = facts.responseStart
    ? Math.min(responseEnd, Math.max(fetchStart, at(facts.responseStart)))
    : 0;
  fields.nextHopProtocol = String(facts.protocol || '');
  fields.transferSize = number(facts.transfer);
  fields.encodedBodySize = number(facts.encoded);
  fields.decodedBodySize = number(facts.decoded);
  return fields;
}

// A subresource's load ended: its entry joins the timeline (or waits for
// room in the buffer) and the observers hear of it.
export function addResourceTiming(performance, url, initiatorType, facts) {
  const fields = resourceFields(performance, facts || {},
    String(initiatorType));
  fields.name = String(url);
  fields.entryType = 'resource';
  const timing = entry(PerformanceResourceTiming, fields);
  announce(performance, timing);
  if (!performance[kPending].length &&
      performance[kResources].length < performance[kBufferSize]) {
    performance[kResources].push(timing);
    return timing;
  }
  performance[kPending].push(timing);
  if (!performance[kFullQueued]) {
    performance[kFullQueued] = true;
    Promise.resolve().then(() => bufferFull(performance));
  }
  return timing;
}

// The buffer is full: its listeners may make room for the entries that
// wait; those still without room are dropped.
function bufferFull(performance) {
  performance[kFullQueued] = false;
  const pending = performance[kPending];
  while (pending.length) {
    const room = performance[kBufferSize] - performance[kResources].length;
    if (room > 0) {
      performance[kResources].push(...pending.splice(0, room));
      continue;
    }
    performance.dispatchEvent(new Event('resourcetimingbufferfull'));
    if (performance[kResources].length >= performance[kBufferSize]) {
      pending.length = 0;
    }
  }
}

// An iframe's first document loaded, as its parent saw it: one entry per
// iframe, whatever it loads later.
const framesTimed = new WeakSet();
export function addFrameTiming(performance, element, url, facts) {
  if (!element || typeof element !== 'object' || framesTimed.has(element)) {
    return;
  }
  framesTimed.add(element);
  addResourceTiming(performance, url, 'iframe', facts);
}
