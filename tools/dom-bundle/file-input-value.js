// A file input's `value`: the first chosen file's name behind the fixed
// "C:\fakepath\" a browser shows (never the real path), "" without one; a
// script may only clear it.
import { chosenFilesOf, clearChosenFiles } from './file_input.js';

export function fileInputValue(input) {
  const chosen = chosenFilesOf(input);
  const first = chosen && chosen.records[0];
  return first ? `C:\\fakepath\\${first.name}` : '';
}

export function setFileInputValue(input, value, DOMException) {
  if (value === null || String(value) === '') {
    clearChosenFiles(input);
    return;
  }
  throw new DOMException("Failed to set the 'value' property on " +
    "'HTMLInputElement': This input element accepts a filename, which may " +
    'only be programmatically set to the empty string.', 'InvalidStateError');
}
