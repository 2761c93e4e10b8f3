// Its own import() resolves against this module's URL.
export const { word } = await import('./inner/word.mjs');
