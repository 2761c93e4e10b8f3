// The page's IndexedDB: the library's databases, transactions and cursors
// in the page's main world, over the origin's databases in the browser.
// A database is read from the browser when a document opens it and no
// connection of the document has it open; each committed transaction
// hands the browser the records it changed and the database's schema, in
// commit order. Runs in the world it serves: the bundle is one function
// given the natives, and the page sees only the interfaces it returns.
import {
  IDBCursor, IDBCursorWithValue, IDBDatabase, IDBFactory, IDBIndex,
  IDBKeyRange, IDBObjectStore, IDBOpenDBRequest, IDBRecord, IDBRequest,
  IDBTransaction, IDBVersionChangeEvent,
} from 'fake-indexeddb';
import Database from './node_modules/fake-indexeddb/build/esm/lib/Database.js';
import Index from './node_modules/fake-indexeddb/build/esm/lib/Index.js';
import ObjectStore from './node_modules/fake-indexeddb/build/esm/lib/ObjectStore.js';
import { natives } from './indexed-db-natives.js';

const {
  allowed, open, commit, remove, list, serialize, deserialize, hold, upgrade,
  events, setTimeout,
} = natives;
const ArrayIsArray = Array.isArray;
const JSONStringify = JSON.stringify;
const JSONParse = JSON.parse;
const MapPrototype = Map.prototype;

// A key as text, one text per key the standard holds equal (0 and -0 are
// one key).
function keyText(key) {
  if (typeof key === 'number') return 'n' + (key === 0 ? '0' : String(key));
  if (typeof key === 'string') return 's' + JSONStringify(key);
  if (key instanceof Date) return 'd' + String(key.getTime());
  if (ArrayIsArray(key)) return 'a' + JSONStringify(key.map(keyText));
  const bytes = new Uint8Array(ArrayBuffer.isView(key) ? key.buffer : key);
  let text = 'b';
  for (const byte of bytes) text += (byte < 16 ? '0' : '') + byte.toString(16);
  return text;
}

// What each database of the document knows of its stored form.
const stored = new WeakMap();  // Database -> { version, next, ids }
const storeIds = new WeakMap();  // ObjectStore -> id
// The records each object store changed since its last commit, by key.
const dirty = new WeakMap();  // ObjectStore -> { cleared, keys: Map }

function dirtyOf(store) {
  let changes = dirty.get(store);
  if (!changes) {
    changes = { cleared: false, keys: new Map() };
    dirty.set(store, changes);
  }
  return changes;
}

function markKey(store, key) {
  dirtyOf(store).keys.set(keyText(key), key);
}

const storeRecord = ObjectStore.prototype.storeRecord;
ObjectStore.prototype.storeRecord = function(record, noOverwrite, log) {
  const key = storeRecord.call(this, record, noOverwrite, log);
  markKey(this, key);
  return key;
};
const deleteRecord = ObjectStore.prototype.deleteRecord;
ObjectStore.prototype.deleteRecord = function(key, log) {
  if (key instanceof IDBKeyRange) {
    for (const record of this.records.values(key)) markKey(this, record.key);
  } else {
    markKey(this, key);
  }
  return deleteRecord.call(this, key, log);
};
const clearStore = ObjectStore.prototype.clear;
ObjectStore.prototype.clear = function(log) {
  const changes = dirtyOf(this);
  changes.cleared = true;
  changes.keys.clear();
  return clearStore.call(this, log);
};

function stateOf(database) {
  let state = stored.get(database);
  if (!state) {
    state = { version: 0, next: 1, ids: new Set() };
    stored.set(database, state);
  }
  return state;
}

function idOf(database, store) {
  let id = storeIds.get(store);
  if (id === undefined) {
    id = stateOf(database).next++;
    storeIds.set(store, id);
  }
  return id;
}

function schemaOf(database) {
  const stores = [];
  for (const store of database.rawObjectStores.values()) {
    const indexes = [];
    for (const index of store.rawIndexes.values()) {
      indexes.push([index.name, index.keyPath, index.unique, index.multiEntry]);
    }
    stores.push([idOf(database, store), store.name, store.keyPath,
      store.autoIncrement, store.keyGenerator ? store.keyGenerator.num : 0,
      indexes]);
  }
  return { next: stateOf(database).next, stores };
}

// The operations of a commit, flat: kind (0 put, 1 delete, 2 clear),
// store id, key text, value.
function takeChanges(database, store, ops) {
  const changes = dirty.get(store);
  if (!changes) return;
  dirty.delete(store);
  const id = idOf(database, store);
  if (changes.cleared) ops.push(2, id, '', null);
  for (const [text, key] of changes.keys) {
    const record = store.records.get(key);
    if (record) {
      ops.push(0, id, text, serialize({ key: record.key, value: record.value }));
    } else if (!changes.cleared) {
      ops.push(1, id, text, null);
    }
  }
}

function commitTransaction(transaction) {
  const database = transaction.db._rawDatabase;
  const state = stateOf(database);
  const ops = [];
  const upgrade = transaction.mode === 'versionchange';
  const names = upgrade ? database.rawObjectStores.keys() : transaction._scope;
  for (const name of names) {
    const store = database.rawObjectStores.get(name);
    if (store) takeChanges(database, store, ops);
  }
  const schema = schemaOf(database);
  if (upgrade) {
    // The records of a store the upgrade deleted go with it.
    const ids = new Set(schema.stores.map((store) => store[0]));
    for (const id of state.ids) {
      if (!ids.has(id)) ops.push(2, id, '', null);
    }
    state.ids = ids;
  } else if (ops.length === 0) {
    return;
  }
  commit(JSONStringify(database.name), state.version, database.version,
    JSONStringify(schema), ops);
  state.version = database.version;
}

function dropChanges(transaction) {
  const database = transaction.db._rawDatabase;
  for (const store of database.rawObjectStores.values()) {
    if (transaction.mode === 'versionchange' ||
        transaction._scope.has(store.name)) {
      dirty.delete(store);
    }
  }
}

const abortTransaction = IDBTransaction.prototype._abort;
IDBTransaction.prototype._abort = function(name) {
  this._vireoAborted = true;
  return abortTransaction.call(this, name);
};
const markFinished = IDBTransaction.prototype._markFinished;
IDBTransaction.prototype._markFinished = function() {
  if (this._state !== 'finished') {
    if (this._vireoAborted) {
      dropChanges(this);
    } else if (this.mode !== 'readonly') {
      commitTransaction(this);
    }
  }
  return markFinished.call(this);
};

// A database as the browser keeps it, rebuilt; none when it keeps none.
function load(name) {
  const found = open(JSONStringify(name));
  if (!found) return undefined;
  const database = new Database(name, found.version);
  const schema = JSONParse(found.schema);
  const state = stateOf(database);
  state.version = found.version;
  state.next = schema.next;
  const byId = new Map();
  for (const [id, storeName, keyPath, autoIncrement, generator, indexes]
    of schema.stores) {
    const store = new ObjectStore(database, storeName, keyPath, autoIncrement);
    if (store.keyGenerator) store.keyGenerator.num = generator;
    for (const [indexName, indexPath, unique, multiEntry] of indexes) {
      const index = new Index(store, indexName, indexPath, multiEntry, unique);
      index.initialized = true;
      store.rawIndexes.set(indexName, index);
    }
    storeIds.set(store, id);
    state.ids.add(id);
    byId.set(id, store);
    database.rawObjectStores.set(storeName, store);
  }
  const records = found.records;
  for (let i = 0; i < records.length; i += 2) {
    const store = byId.get(records[i]);
    if (!store) continue;
    const { key, value } = deserialize(records[i + 1]);
    const record = { key, value };
    store.records.put(record);
    for (const index of store.rawIndexes.values()) {
      try {
        index.storeRecord(record);
      } catch {
        // A record the index cannot take stays out of it.
      }
    }
  }
  return database;
}

function inUse(database) {
  return database.connections.some((connection) => !connection._closed) ||
    database.transactions.some((t) => t._state !== 'finished');
}

// The factory's databases: read from the browser when no connection of the
// document holds them, removed from it with the last one deleted.
class StoredDatabases extends Map {
  get(name) {
    const held = MapPrototype.get.call(this, name);
    if (held && (inUse(held) || stateOf(held).version === 0)) return held;
    const database = load(name);
    if (database) {
      MapPrototype.set.call(this, name, database);
    } else {
      MapPrototype.delete.call(this, name);
    }
    return database;
  }
  delete(name) {
    remove(JSONStringify(name));
    return MapPrototype.delete.call(this, name);
  }
  // Every database of the origin, held here or not (for `databases()`).
  entries() {
    const all = new Map(MapPrototype.entries.call(this));
    for (const [text, version] of list()) {
      let name;
      try {
        name = JSONParse(text);
      } catch {
        continue;
      }
      if (typeof name === 'string' && !all.has(name)) {
        all.set(name, { version, connections: [] });
      }
    }
    return all.entries();
  }
}

// A document of an opaque origin keeps no databases.
function securityError() {
  return new DOMException(
    'Access to the IndexedDB API is denied in this context.', 'SecurityError');
}
const factoryOpen = IDBFactory.prototype.open;
const factoryDelete = IDBFactory.prototype.deleteDatabase;
const factoryDatabases = IDBFactory.prototype.databases;

// Other documents: the browser knows how many connections this world holds
// open to each database; an upgrade or deletion first has the browser
// tell the other documents' connections (`versionchange`) and waits until
// they closed, firing `blocked` at its request while one stays open.
function openConnections(name) {
  const database = MapPrototype.get.call(indexedDB._databases, name);
  return database ? database.connections.filter((connection) =>
    !connection._closed && !connection._closePending) : [];
}
const tellHeld = (name) => hold(JSONStringify(name), openConnections(name).length);

// The requests waiting for other documents, by database name.
const waiting = new Map();

function storedVersion(name) {
  for (const [text, version] of list()) {
    if (text === JSONStringify(name)) return version;
  }
  return 0;
}

// Puts the wait for other documents in the database's queue, ahead of
// the request the library queues next (`request` filled in by then).
function waitForOthers(factory, name, newVersion, slot) {
  setTimeout(() => {
    const queues = factory._connectionQueues;
    const queue = MapPrototype.get.call(queues, name) ?? Promise.resolve();
    MapPrototype.set.call(queues, name, queue.then(() => new Promise((resolve) => {
      const oldVersion = storedVersion(name);
      if (oldVersion === 0 || (newVersion !== 0 && newVersion <= oldVersion)) {
        resolve();
        return;
      }
      slot.oldVersion = oldVersion;
      waiting.set(name, slot);
      upgrade(JSONStringify(name), oldVersion, newVersion, () => {
        if (waiting.get(name) === slot) waiting.delete(name);
        resolve();
      });
    })));
  }, 0);
}

events((kind, text, oldVersion, newVersion) => {
  let name;
  try {
    name = JSONParse(text);
  } catch {
    return;
  }
  if (kind === 0) {
    for (const connection of openConnections(name)) {
      connection.dispatchEvent(new IDBVersionChangeEvent('versionchange',
        { oldVersion, newVersion: newVersion === 0 ? null : newVersion }));
    }
    tellHeld(name);
  } else if (kind === 1) {
    const slot = waiting.get(name);
    if (slot && slot.request) {
      slot.request.dispatchEvent(new IDBVersionChangeEvent('blocked',
        { oldVersion, newVersion: newVersion === 0 ? null : newVersion }));
    }
  }
});

const databaseClose = IDBDatabase.prototype.close;
Object.defineProperty(IDBDatabase.prototype, 'close', {
  value: function close() {
    const result = databaseClose.call(this);
    tellHeld(this.name);
    return result;
  },
  configurable: true,
  writable: true,
});
Object.defineProperties(IDBFactory.prototype, {
  open: {
    value: function open(name, version) {
      if (!allowed()) throw securityError();
      const slot = {};
      const wanted = Number(version);
      if (arguments.length > 1 && Number.isInteger(wanted) && wanted >= 1) {
        waitForOthers(this, name, wanted, slot);
      }
      const request = factoryOpen.apply(this, arguments);
      slot.request = request;
      request.addEventListener('success', () => tellHeld(name));
      return request;
    },
  },
  deleteDatabase: {
    value: function deleteDatabase(name) {
      if (!allowed()) throw securityError();
      const slot = {};
      if (arguments.length > 0) waitForOthers(this, name, 0, slot);
      const request = factoryDelete.apply(this, arguments);
      slot.request = request;
      return request;
    },
  },
  databases: {
    value: function databases() {
      if (!allowed()) return Promise.reject(securityError());
      return factoryDatabases.call(this);
    },
  },
});

const indexedDB = new IDBFactory();
indexedDB._databases = new StoredDatabases();

export const interfaces = {
  indexedDB, IDBCursor, IDBCursorWithValue, IDBDatabase, IDBFactory,
  IDBIndex, IDBKeyRange, IDBObjectStore, IDBOpenDBRequest, IDBRecord,
  IDBRequest, IDBTransaction, IDBVersionChangeEvent,
};
