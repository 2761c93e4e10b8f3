// A page's file inputs. A click on one opens the browser's chooser, but
// only while the user's last input (a press or a key) is recent: a page
// cannot open choosers on its own. The chosen files come back as records
// of the browser's ({path, name, relativePath, type, size, lastModified});
// each world makes its own File objects of them (see `chosenFilesOf`).
import * as dom from 'linkedom';

const { Event } = dom;

// How long a user's input lets one chooser open, as a browser's transient
// activation.
const kActivationMs = 5000;
const kModes = { open: 0, multiple: 1, folder: 2 };

const hosts = new WeakMap();
const kActivation = Symbol('activation');
const kChosen = Symbol('chosen');

// `host.open(mode, acceptTypes, title)` asks for a chooser; true when
// asked (the answer then arrives through `fileChooserAnswered`).
// `host.read(path)` gives a chosen file's bytes, or the number of the
// browser's refusal.
export function setFileChooserHost(document, host) {
  hosts.set(document, { host, waiting: null });
}

// The browser delivered a user's input to `document`.
export function noteUserActivation(document) {
  if (document) document[kActivation] = Date.now();
}

function consumeActivation(document) {
  const at = document[kActivation];
  document[kActivation] = undefined;
  return typeof at === 'number' && Date.now() - at <= kActivationMs;
}

export function isFileInput(element) {
  return element.localName === 'input' &&
    String(element.getAttribute('type') || '').toLowerCase() === 'file';
}

// The click's default action on a file input.
export function openFileChooser(input) {
  const document = input.ownerDocument;
  const entry = hosts.get(document);
  if (!entry || entry.waiting || !input.isConnected ||
      !consumeActivation(document)) {
    return;
  }
  const mode = input.hasAttribute('webkitdirectory') ? kModes.folder
    : input.hasAttribute('multiple') ? kModes.multiple : kModes.open;
  const accept = String(input.getAttribute('accept') || '').split(',')
    .map((type) => type.trim()).filter(Boolean);
  if (entry.host.open(mode, accept, '')) entry.waiting = input;
}

// The chooser `document` opened ended: `records` when files were chosen,
// null when it was cancelled.
export function fileChooserAnswered(document, records) {
  const entry = hosts.get(document);
  const input = entry && entry.waiting;
  if (!input) return;
  entry.waiting = null;
  if (!records) {
    input.dispatchEvent(new Event('cancel', { bubbles: true }));
    return;
  }
  const previous = input[kChosen];
  input[kChosen] = { generation: (previous ? previous.generation : 0) + 1,
    records: records.map((record) => ({ ...record })) };
  input.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

// What a world's `files` of `input` is made from: {generation, records};
// an input that is no file input has none (null).
export function chosenFilesOf(input) {
  if (!isFileInput(input)) return null;
  return input[kChosen] || { generation: 0, records: [] };
}

// A script set the input's files: `records` as the chooser's are; the new
// generation, or null for an input that is no file input.
export function setChosenFiles(input, records) {
  if (!isFileInput(input)) return null;
  const previous = input[kChosen];
  const generation = (previous ? previous.generation : 0) + 1;
  input[kChosen] = { generation, records: Array.from(records || [],
    (record) => ({ ...record })) };
  return generation;
}

// Empties the input's files (a script set its value to "").
export function clearChosenFiles(input) {
  const previous = input[kChosen];
  if (!previous || !previous.records.length) return;
  input[kChosen] = { generation: previous.generation + 1, records: [] };
}

// The bytes of a file the browser let this document's process read.
export function readChosenFile(document, path) {
  const entry = hosts.get(document);
  return entry ? entry.host.read(String(path)) : -10;
}

// The chosen files' records, for a form's submission.
export function chosenRecords(input) {
  return isFileInput(input) && input[kChosen] ? input[kChosen].records : [];
}
