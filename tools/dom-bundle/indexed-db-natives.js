// The host's helpers of the IndexedDB bundle: the parameter of the function
// the bundle is wrapped in (see build-indexed-db.mjs).
/* global vireoIndexedDBNatives */
export const natives = vireoIndexedDBNatives;
