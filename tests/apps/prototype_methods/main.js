// The native methods and accessors of each class's prototype refuse `new`
// with a TypeError, while a plain call still reaches them. Prints one line
// per class.
const {
  app, session, Notification, webContents, BaseWindow, View, WebPageFrame,
  Menu,
} = require('vireo');

const isNative = (fn) =>
  Function.prototype.toString.call(fn).includes('[native code]');

// The native functions on an object's own prototype, by name.
function nativeFunctions(object) {
  const prototype = Object.getPrototypeOf(object);
  const found = [];
  for (const name of Object.getOwnPropertyNames(prototype)) {
    if (name === 'constructor') continue;
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    for (const fn of [descriptor.value, descriptor.get, descriptor.set]) {
      if (typeof fn === 'function' && isNative(fn)) found.push([name, fn]);
    }
  }
  return found;
}

// Names whose `new` did not throw a TypeError.
function constructible(functions) {
  return functions.filter(([, fn]) => {
    try {
      Reflect.construct(fn, []);
    } catch (error) {
      return !(error instanceof TypeError);
    }
    return true;
  }).map(([name]) => name);
}

app.whenReady().then(() => {
  const contents = new webContents.WebContents({});
  const defaults = session.fromPartition('');
  const objects = {
    Session: defaults,
    Protocol: defaults.protocol,
    Notification: new Notification({ title: 't' }),
    WebContents: contents,
    BaseWindow: new BaseWindow({ show: false }),
    View: new View(),
    Menu: new Menu(),
  };
  objects.WebPageFrame = contents.mainFrame instanceof WebPageFrame ?
    contents.mainFrame : null;
  const lines = [];
  for (const [name, object] of Object.entries(objects)) {
    if (object === null) {
      lines.push(`${name} FAILED missing`);
      continue;
    }
    const functions = nativeFunctions(object);
    const open = constructible(functions);
    lines.push(functions.length > 0 && open.length === 0 ?
      `${name} ok` : `${name} FAILED ${functions.length} ${open.join(',')}`);
  }
  // A plain call still runs the method.
  const { isPersistent } = Object.getPrototypeOf(defaults);
  lines.push(`call ${isPersistent.call(defaults) === true ?
    'ok' : 'FAILED'}`);
  let thrown = null;
  try {
    new (defaults.clearCache ?? isPersistent)();
  } catch (error) {
    thrown = error;
  }
  lines.push(`new ${thrown instanceof TypeError ? 'ok' : 'FAILED'}`);
  console.log(lines.join('\n'));
  app.quit();
});
