// The window's `performance`: the document's clock (milliseconds since
// the window was made, at the host's monotonic clock's resolution), its
// origin on the wall clock, and the user timing marks and measures.
import { natives } from './natives.js';

const monotonicNow = natives.monotonicNow || (() => Date.now());

const kOrigin = Symbol('origin');
const kTimeOrigin = Symbol('timeOrigin');
const kEntries = Symbol('entries');
const kFields = Symbol('fields');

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

export class Performance {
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
    return measure;
  }

  getEntries() { return sorted(this[kEntries]); }
  getEntriesByType(type) {
    return sorted(this[kEntries].filter((e) => e.entryType === String(type)));
  }
  getEntriesByName(name, type) {
    return sorted(this[kEntries].filter((e) => e.name === String(name) &&
      (type === undefined || e.entryType === String(type))));
  }
  clearMarks(name) { clear(this, 'mark', name); }
  clearMeasures(name) { clear(this, 'measure', name); }
}

function sorted(entries) {
  return [...entries].sort((a, b) => a.startTime - b.startTime);
}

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
  const performance = Object.create(Performance.prototype);
  performance[kOrigin] = monotonicNow();
  performance[kTimeOrigin] = Date.now();
  performance[kEntries] = [];
  return performance;
}
