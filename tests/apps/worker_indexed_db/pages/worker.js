// The worker's side of the shared database: each message names an
// operation, the answer is its result (or the error's name).
const request = (made) => new Promise((resolve, reject) => {
  made.onsuccess = () => resolve(made.result);
  made.onerror = () => reject(made.error);
});
const open = (version) => new Promise((resolve, reject) => {
  const opening = indexedDB.open('shared', version);
  opening.onupgradeneeded = (event) => {
    const db = opening.result;
    if (!db.objectStoreNames.contains('things')) db.createObjectStore('things');
    if (event.newVersion === 2) db.createObjectStore('more');
  };
  opening.onsuccess = () => resolve(opening.result);
  opening.onerror = () => reject(opening.error);
});
let held = null;
const heard = [];
const operations = {
  // Keeps the database open until a version change asks it to go.
  async hold() {
    held = await open(2);
    held.onversionchange = (event) => {
      heard.push([event.oldVersion, event.newVersion]);
      held.close();
    };
    return 'holding';
  },
  heard() {
    return heard;
  },
  async write() {
    const db = await open(1);
    const tx = db.transaction('things', 'readwrite');
    tx.objectStore('things').put({ text: 'from worker', list: [1, 2],
      file: new File(['worker file'], 'w.txt') }, 'w');
    await new Promise((resolve) => { tx.oncomplete = resolve; });
    db.close();
    return 'written';
  },
  async read() {
    const db = await open(1);
    const value = await request(db.transaction('things').objectStore('things').get('p'));
    db.close();
    return value;
  },
  async upgrade() {
    const db = await open(2);
    const names = [...db.objectStoreNames];
    const version = db.version;
    db.close();
    return [version, names];
  },
  async list() {
    return (await indexedDB.databases()).map(({ name, version }) => [name, version]);
  },
  async errors() {
    const db = await open(2);
    let error = 'none';
    try {
      db.transaction('things', 'readwrite').objectStore('things').put(() => {}, 'f');
    } catch (thrown) {
      error = thrown.name;
    }
    db.close();
    return [error, typeof IDBKeyRange, self.indexedDB instanceof IDBFactory];
  }
};
onmessage = async ({ data }) => {
  try {
    postMessage(await operations[data]());
  } catch (error) {
    postMessage(`threw ${error && error.name}: ${error && error.message}`);
  }
};
