// Native helpers the host puts on the global object for the library's top
// level, taken off again at once so that page scripts never see them.
export const natives = globalThis.vireoPageDocumentNatives || {};
delete globalThis.vireoPageDocumentNatives;
