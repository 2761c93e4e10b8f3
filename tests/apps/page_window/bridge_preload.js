// A context-isolated preload that hands the page functions, getters,
// proxies, promises and errors over the bridge; when the page is done it
// reports whether anything of its own world was touched.
const { bridge, ipc } = require('vireo');

const secret = { require: typeof require === 'function' ? require : null };
const api = {
  // A function holding the preload's closure.
  fn: (value) => ({ seen: value, secret: 'kept' }),
  // Calls the page back with preload objects and functions.
  callBack: (callback) => callback({ inner: () => secret }, [1, 2], secret),
  throws: () => {
    throw new TypeError('from the preload');
  },
  later: () => Promise.resolve({ fromPreload: true }),
  rejects: () => Promise.reject(new RangeError('later')),
  finish: () => {
    const touched = [Object, Function, Array, Promise, Error, TypeError,
      RangeError].filter((type) => 'pwned' in type.prototype ||
        'pwned' in type).map((type) => type.name);
    ipc.send('preload-report',
      { touched, global: 'pwned' in globalThis, proxy: proxyOutcome });
  },
};
Object.defineProperty(api, 'live', {
  get: () => ({ at: 'getter', secret }),
  enumerable: true,
});
bridge.publishToWorldId(0, 'api', api);
// A proxy is no plain object: it does not cross, and the page gets nothing.
let proxyOutcome = 'published';
try {
  bridge.publishToWorldId(0, 'proxied', new Proxy({ a: 1 }, {
    get: (target, key) => (key === 'a' ? () => secret : target[key]),
  }));
} catch (error) {
  proxyOutcome = error.message;
}
