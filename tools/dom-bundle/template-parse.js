// What the parser does as a `<template>` closes: the markup it held moves
// into its contents (see template-contents.js). Kept apart from the DOM
// library's modules, which import the parser.
import { CONTENT } from './node_modules/linkedom/esm/shared/symbols.js';

export function templateClosed(template) {
  const content = template[CONTENT];
  if (!content) return;
  for (const child of [...template.childNodes]) content.appendChild(child);
}
