// Network hints of pages in a renderer child. Run with --host-rules
// mapping hint.test, first.test and late.test to 127.0.0.1 so that no
// lookup leaves the machine. Preconnect links with and without an
// anonymous crossorigin become the session's preconnect events with their
// origin URL and credentials flag, a server the links name sees no
// connection, with or without a listener, and a dns-prefetch link's name is
// looked up; links a page script adds count as parsed ones. Prints each
// failed check and exits 1 when any failed.
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { app, session, WebPageWindow } = require('vireo');
const controls = process._linkedBinding('app_testing');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
let pageDir = null;
let server = null;
const finish = () => {
  if (pageDir) fs.rmSync(pageDir, { recursive: true, force: true });
  for (const failure of failures) console.error(`failed: ${failure}`);
  process.exit(failures.length ? 1 : 0);
};
let waitingFor = 'start';
setTimeout(() => {
  failures.push(`nothing more after: ${waitingFor}`);
  finish();
}, 20000).unref();

// Resolves once the journal has a prefetch entry for `host`.
const lookedUp = (host) => new Promise((resolve) => {
  const poll = () => {
    const entries = controls.journalEntries(`network_hints.PrefetchDns(${host}:`);
    if (entries.length) return resolve(entries);
    setTimeout(poll, 10);
  };
  poll();
});

const writePage = (name, links) => {
  const file = path.join(pageDir, name);
  fs.writeFileSync(file, `<!doctype html><title>${name}</title>${links}`);
  return 'file://' + file;
};

app.whenReady().then(async () => {
  let connections = 0;
  server = net.createServer((socket) => { ++connections; socket.destroy(); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  pageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'network-hints-'));

  // A page's hints with no listener: nothing connects either.
  const first = new WebPageWindow({});
  waitingFor = 'the first page\'s lookup';
  first.webContents.loadPage(writePage('first.html',
    `<link rel=preconnect href="${origin}">` +
    '<link rel=dns-prefetch href="http://first.test/">'), {});
  // Its preconnect went on the same pipe before the lookup.
  await lookedUp('first.test');

  const hints = [];
  const defaultSession = session.fromPartition('');
  defaultSession.on('preconnect', (event, url, allowCredentials) => {
    hints.push([typeof event, url, allowCredentials]);
  });
  const second = new WebPageWindow({});
  waitingFor = 'the second page\'s lookup';
  second.webContents.loadPage(writePage('second.html',
    `<link rel=preconnect href="${origin}path?q">` +
    `<link rel=preconnect href="${origin}" crossorigin="anonymous">` +
    '<link rel=dns-prefetch href="http://hint.test/">'), {});
  const entries = await lookedUp('hint.test');
  check(`prefetch resolved: ${entries}`,
    JSON.stringify(entries) ===
    JSON.stringify(['network_hints.PrefetchDns(hint.test:80, 0)']));
  check(`preconnect events: ${JSON.stringify(hints)}`,
    JSON.stringify(hints) === JSON.stringify([
      ['object', origin, true], ['object', origin, false]]));

  // Links a page script adds after parsing are hinted as they connect.
  hints.length = 0;
  const third = new WebPageWindow({});
  waitingFor = 'the added links\' lookup';
  third.webContents.loadPage(writePage('third.html', '<script>' +
    'const link = document.createElement("link");' +
    `link.rel = "preconnect"; link.href = "${origin}late";` +
    'document.head.appendChild(link);' +
    'document.head.insertAdjacentHTML("beforeend",' +
    ' "<link rel=dns-prefetch href=http://late.test/>");</script>'), {});
  await lookedUp('late.test');
  check(`added preconnect: ${JSON.stringify(hints)}`,
    JSON.stringify(hints) === JSON.stringify([['object', origin, true]]));
  check(`no connection: ${connections}`, connections === 0);
  server.close();
  finish();
});
