trace.push('dep.mjs evaluated');
export const word = 'from dep.mjs';
