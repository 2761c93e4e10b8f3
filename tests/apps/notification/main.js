// Notifications from a main script over the toast platform's controls.
// Prints each failed check and exits 1 when any failed.
const { app, Notification } = require('vireo');
const controls = process._linkedBinding('notification_test');
const { afterPostedTasks } = process._linkedBinding('desktop_test');

const failures = [];
const check = (name, ok) => { if (!ok) failures.push(name); };
const thrown = (fn) => {
  try { fn(); } catch (e) {
    return `${e instanceof TypeError ? 'TypeError' : 'Error'}:${e.message}`;
  }
  return 'none';
};

const early = thrown(() => new Notification({ title: 't' }));
check(`before ready: ${early}`,
  early.startsWith('Error:') && early.length - 'Error:'.length === 46);

app.whenReady().then(async () => {
  // No presenter while the notifier cannot be made; a later call retries.
  controls.failStep('managerFactory', -2147467259);
  check('unsupported', Notification.isSupported() === false);
  controls.clearFailures();
  check('supported later', Notification.isSupported() === true);

  // Options and accessors.
  const plain = new Notification();
  check('empty texts', plain.title === '' && plain.body === '' &&
    plain.silent === false && plain.actions.length === 0);
  const bad = new Notification({ actions: [{ type: 'a' }, {}] });
  check('bad action at construction', bad.actions.length === 0);
  const badSet = thrown(() => { bad.actions = [{ type: 'a' }, 5]; });
  check(`bad action set: ${badSet}`, badSet.startsWith('TypeError:'));
  bad.actions = [{ type: 'button' }];
  check('action keys', JSON.stringify(bad.actions) ===
    JSON.stringify([{ text: '', type: 'button' }]));
  const truthy = new Notification({ silent: 'yes', title: 3 });
  check('silent by truthiness', truthy.silent === true && truthy.title === '');

  // Show twice: the first is hidden, the second has a new id, and no close
  // event comes.
  const heard = [];
  const note = new Notification({ title: 'Title', body: 'Body' });
  for (const name of ['show', 'click', 'close', 'failed']) {
    note.on(name, (event, detail) =>
      heard.push(detail === undefined ? name : `${name}:${detail}`));
  }
  note.show();
  const [first] = controls.shownTags();
  note.show();
  const tags = controls.shownTags();
  check(`second show: ${tags}`, tags.length === 1 && tags[0] !== first);
  const methods = controls.journal().map((r) => r.method);
  check(`journal: ${methods}`, JSON.stringify(methods.slice(-3)) ===
    JSON.stringify(['Show', 'Hide', 'Show']));
  check(`shown twice, no close: ${heard}`,
    JSON.stringify(heard) === JSON.stringify(['show', 'show']));

  // Dismissed by the user, then closed by the script: out of the history.
  heard.length = 0;
  controls.fireDismissed(tags[0]);
  await afterPostedTasks();
  check(`closed: ${heard}`, JSON.stringify(heard) === JSON.stringify(['close']));
  note.close();
  const last = controls.journal().at(-1);
  check(`removed from history: ${last.method}`,
    last.method === 'RemoveGroupedTagWithId' && last.tag === tags[0]);

  // A click, then a failure of another.
  heard.length = 0;
  note.show();
  controls.fireActivated(controls.shownTags().at(-1));
  await afterPostedTasks();
  check(`clicked: ${heard}`,
    JSON.stringify(heard) === JSON.stringify(['show', 'click']));
  heard.length = 0;
  note.show();
  controls.fireFailed(controls.shownTags().at(-1), -2143420143);
  await afterPostedTasks();
  check(`failed: ${heard}`, heard.length === 2 &&
    heard[1] === 'failed:The toast failed with error: -2143420143');

  // Own toast documents are shown as given.
  const custom = new Notification({ title: 'x', toastXml: '<toast/>' });
  custom.show();
  check('own document', controls.journal().at(-1).xml === '<toast/>');

  for (const failure of failures) console.error(`failed: ${failure}`);
  if (failures.length) process.exit(1);
  app.quit();
});
