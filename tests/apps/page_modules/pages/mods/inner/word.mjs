export const word = 'from inner/word.mjs';
