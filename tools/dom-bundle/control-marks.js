// What a form control shows of its own that its markup does not hold: the
// value of a number or date field, a select's chosen option, a file
// input's choice, and the state the host paints a checkbox, radio, range,
// progress bar, meter or colour well from. All of it goes only into the
// markup laid out: the page's document never holds it.
import { kFieldTextAttribute } from './spelling-marks.js';
import { chosenFilesOf } from './file_input.js';
import { plainColors } from './css-colors.js';

// "<kind> [arrow] [checked] [indeterminate] [disabled] [at=<0..1>] [low|high]
// [accent=#rrggbb] [swatch=#rrggbb]", on controls whose native look the
// host paints.
export const kControlAttribute = 'vireo-control';

// The field text of the controls below shows as their content, as a text
// field's does; a select's options keep its width and show nothing.
const kDropdown = `select[${kControlAttribute}~=select]`;
const kListBox = `select[${kControlAttribute}~=listbox]`;
const kRules = `input[${kFieldTextAttribute}]::before,` +
  `${kDropdown}[${kFieldTextAttribute}]::before{` +
  `content:attr(${kFieldTextAttribute});white-space:pre}` +
  `${kDropdown} option,${kDropdown} optgroup{` +
  'display:block;height:0;overflow:hidden;visibility:hidden;white-space:pre}' +
  // A list box's option group shows its label over its rows (the rows'
  // own rules are the host's, under the page's).
  `${kListBox} optgroup::before{content:attr(label);display:block;` +
  'font-weight:bold;padding:0 2px 1px}' +
  // Room for the arrow of a native dropdown.
  `select[${kControlAttribute}~=arrow]::before,` +
  `select[${kControlAttribute}~=arrow] option{padding-right:20px}` +
  `input[${kControlAttribute}~=file]::before{content:"Choose File";` +
  'display:inline-block;border:1px solid #767676;border-radius:2px;' +
  'padding:1px 6px;margin-right:4px;background-color:#efefef;color:black;' +
  'white-space:pre}' +
  `input[${kControlAttribute}~=file]::after{` +
  `content:attr(${kFieldTextAttribute});white-space:pre}`;

// Fields that show their value as text (the text fields show theirs
// through the editing markup).
const kValueTypes = new Set(['number', 'date', 'time', 'datetime-local',
  'month', 'week']);

// What an empty date or time field shows, as a browser's US English
// fields do.
const kDatePlaceholders = new Map([['date', 'mm/dd/yyyy'],
  ['time', '--:-- --'], ['datetime-local', 'mm/dd/yyyy, --:-- --'],
  ['month', '--------- ----'], ['week', 'Week --, ----']]);
const kMonthNames = ['January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December'];

const two = (number) => String(number).padStart(2, '0');

// "13:05" or "13:05:09.5" as "01:05 PM" or "01:05:09.5 PM".
function clockText(value) {
  const match = /^(\d\d):(\d\d)(:\d\d(?:\.\d+)?)?$/.exec(value);
  if (!match) return null;
  const hour = Number(match[1]);
  return `${two(hour % 12 || 12)}:${match[2]}${match[3] || ''} ` +
    (hour < 12 ? 'AM' : 'PM');
}

// A date or time field's value (already sanitized by the field) as the
// field shows it; its placeholder when there is none.
function dateText(kind, value) {
  let shown = null;
  if (kind === 'date') {
    const match = /^(\d{4,})-(\d\d)-(\d\d)$/.exec(value);
    if (match) shown = `${match[2]}/${match[3]}/${match[1]}`;
  } else if (kind === 'time') {
    shown = clockText(value);
  } else if (kind === 'datetime-local') {
    const match = /^(\d{4,})-(\d\d)-(\d\d)[T ](.+)$/.exec(value);
    const clock = match && clockText(match[4]);
    if (clock) shown = `${match[2]}/${match[3]}/${match[1]}, ${clock}`;
  } else if (kind === 'month') {
    const match = /^(\d{4,})-(\d\d)$/.exec(value);
    const name = match && kMonthNames[Number(match[2]) - 1];
    if (name) shown = `${name} ${match[1]}`;
  } else if (kind === 'week') {
    const match = /^(\d{4,})-W(\d\d)$/.exec(value);
    if (match) shown = `Week ${match[2]}, ${match[1]}`;
  }
  return shown || kDatePlaceholders.get(kind);
}

// The text of a button input without a value.
const kButtonLabels = new Map([['submit', 'Submit'], ['reset', 'Reset'],
  ['button', '']]);

const typeOf = (element) =>
  String(element.getAttribute('type') || 'text').toLowerCase();

function styleOf(element) {
  const view = element.ownerDocument && element.ownerDocument.defaultView;
  return view && typeof view.getComputedStyle === 'function'
    ? view.getComputedStyle(element) : null;
}

// `rgb(...)` or `#rrggbb` as #rrggbb; null for anything else.
function hexColor(text) {
  const value = plainColors(String(text || '').trim());
  if (/^#[0-9a-f]{6}$/i.test(value)) return value.toLowerCase();
  const match = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(value);
  if (!match) return null;
  return '#' + match.slice(1, 4).map((part) =>
    Math.max(0, Math.min(255, Math.round(Number(part))))
      .toString(16).padStart(2, '0')).join('');
}

// Whether the style leaves the control its native look.
function native(style) {
  if (!style) return true;
  const own = String(style.getPropertyValue('appearance') || '').trim();
  const prefixed =
    String(style.getPropertyValue('-webkit-appearance') || '').trim();
  return own !== 'none' && prefixed !== 'none';
}

const number = (value, fallback) => {
  const parsed = Number.parseFloat(value);
  return Number.isFinite(parsed) ? parsed : fallback;
};
const fraction = (value, min, max) =>
  max > min ? Math.max(0, Math.min(1, (value - min) / (max - min))) : 0;

// A select that shows its options as rows rather than a dropdown.
export function isListBox(select) {
  return select.hasAttribute('multiple') || listBoxRows(select) > 1;
}

// The rows a list box shows: its size, or 4 for a multiple one without.
function listBoxRows(select) {
  const size = /^\s*(\d+)/.exec(select.getAttribute('size') || '');
  const rows = size ? Number(size[1]) : 0;
  return rows > 0 ? Math.min(rows, 1000)
    : select.hasAttribute('multiple') ? 4 : 1;
}

// The list box an option is a row of, or null.
export function listBoxOf(option) {
  let parent = option.parentElement;
  if (parent && parent.localName === 'optgroup') parent = parent.parentElement;
  return parent && parent.localName === 'select' && isListBox(parent)
    ? parent : null;
}

function kindOf(element) {
  switch (element.localName) {
    case 'select':
      return isListBox(element) ? 'listbox' : 'select';
    case 'option':
      return listBoxOf(element) ? 'option' : null;
    case 'progress':
    case 'meter':
      return element.localName;
    case 'input': {
      const type = typeOf(element);
      return ['checkbox', 'radio', 'range', 'color', 'file'].includes(type) ||
        kValueTypes.has(type) || kButtonLabels.has(type) ? type : null;
    }
    default:
      return null;
  }
}

// The selected option's text of a dropdown, on one line.
function chosenText(select) {
  const options = select.options ? [...select.options]
    : [...select.querySelectorAll('option')];
  const chosen = options.find((option) => option.selected) || options[0];
  if (!chosen) return '';
  const label = chosen.getAttribute('label');
  return String(label || chosen.textContent || '').replace(/\s+/g, ' ').trim();
}

// The attributes of ours `element` gets: [name, value] pairs.
export function controlAttributes(element) {
  if (element.nodeType !== 1) return [];
  const kind = kindOf(element);
  if (!kind) return [];
  const out = [];
  if (kButtonLabels.has(kind)) {
    const label = element.hasAttribute('value')
      ? String(element.getAttribute('value')) : kButtonLabels.get(kind);
    return label ? [[kFieldTextAttribute, label]] : [];
  }
  if (kind === 'listbox') {
    const marks = ['listbox', `rows=${listBoxRows(element)}`];
    if (element.hasAttribute('disabled')) marks.push('disabled');
    return [[kControlAttribute, marks.join(' ')]];
  }
  if (kind === 'option') {
    const marks = ['option'];
    if (element.selected === true) marks.push('chosen');
    const group = element.parentElement;
    if (element.hasAttribute('disabled') || (group.localName === 'optgroup' &&
      group.hasAttribute('disabled'))) {
      marks.push('disabled');
    }
    return [[kControlAttribute, marks.join(' ')]];
  }
  if (kValueTypes.has(kind)) {
    const value = String(element.value ?? '');
    const shown = kind === 'number' ? value : dateText(kind, value);
    return shown ? [[kFieldTextAttribute, shown]] : [];
  }
  const style = styleOf(element);
  if (kind === 'file') {
    const chosen = chosenFilesOf(element);
    const records = chosen ? chosen.records : [];
    out.push([kFieldTextAttribute, records.length === 0 ? 'No file chosen'
      : records.length === 1 ? records[0].name : `${records.length} files`]);
    return [...out, [kControlAttribute, 'file']];
  }
  if (kind === 'select') {
    const text = chosenText(element);
    if (text) out.push([kFieldTextAttribute, text]);
  }
  const isNative = native(style);
  if (!isNative && kind !== 'select') return out;
  const marks = [kind];
  if (kind === 'select' && isNative) marks.push('arrow');
  if (element.checked === true) marks.push('checked');
  if (kind === 'checkbox' && element.indeterminate === true) {
    marks.push('indeterminate');
  }
  if (element.hasAttribute('disabled')) marks.push('disabled');
  if (kind === 'range') {
    const min = number(element.getAttribute('min'), 0);
    const max = number(element.getAttribute('max'), 100);
    marks.push(`at=${fraction(number(element.value, (min + max) / 2), min,
      max)}`);
  } else if (kind === 'progress') {
    const max = Math.max(number(element.getAttribute('max'), 1), 0);
    const value = element.getAttribute('value');
    // No value: an indeterminate bar, shown empty.
    marks.push(`at=${value === null ? 0 : fraction(number(value, 0), 0,
      max)}`);
  } else if (kind === 'meter') {
    const min = number(element.getAttribute('min'), 0);
    const max = number(element.getAttribute('max'), 1);
    const value = number(element.getAttribute('value'), 0);
    marks.push(`at=${fraction(value, min, max)}`);
    const low = number(element.getAttribute('low'), min);
    const high = number(element.getAttribute('high'), max);
    if (value < low || value > high) marks.push('low');
  } else if (kind === 'color') {
    marks.push(`swatch=${hexColor(element.value) || '#000000'}`);
  }
  const accent = style ? hexColor(style.getPropertyValue('accent-color')) : null;
  if (accent) marks.push(`accent=${accent}`);
  out.push([kControlAttribute, marks.join(' ')]);
  return out;
}

// The rules the markup needs before the page's sheets.
export const controlRules = kRules;
