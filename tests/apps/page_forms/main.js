// Form controls, dialogs and popovers seen by a page in a real renderer:
// a form's elements and named controls, submission with its submitter,
// reset, constraint validation, number and date values, the selection
// typed keys edit, dialogs closed by Escape and by their forms, popovers,
// inertness, custom elements' internals and checkVisibility; then the
// same classes from the preload's isolated world. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, ipc, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Page-side helpers, defined once.
const kHelpers = `
  window.$ = (id) => document.getElementById(id);
  window.attempt = (fn) => {
    try { return fn(); } catch (e) { return e.name; }
  };
  window.flagNames = ['valueMissing', 'typeMismatch', 'patternMismatch',
    'tooLong', 'tooShort', 'rangeUnderflow', 'rangeOverflow', 'stepMismatch',
    'badInput', 'customError'];
  window.flagsOf = (element) =>
    flagNames.filter((name) => element.validity[name]).join(',');
  window.centre = (id) => {
    const box = $(id).getBoundingClientRect();
    return [Math.round(box.left + box.width / 2),
      Math.round(box.top + box.height / 2)];
  };
  window.taken = () => window.events.splice(0);
  0`;

// Constraint validation: [markup, value set by script (null: none),
// [flags, validationMessage, willValidate, checkValidity(), :invalid]].
const kValidation = [
  ['<input required>', null,
    ['valueMissing', 'Please fill out this field.', true, false, true]],
  ['<input required>', 'x', ['', '', true, true, false]],
  ['<input type=checkbox required>', null, ['valueMissing',
    'Please check this box if you want to proceed.', true, false, true]],
  ['<input type=email>', 'a@b.test', ['', '', true, true, false]],
  ['<input type=email>', 'nope', ['typeMismatch',
    'Please enter an email address.', true, false, true]],
  ['<input type=email multiple>', 'a@b.test, c@d.test',
    ['', '', true, true, false]],
  ['<input type=url>', 'x', ['typeMismatch', 'Please enter a URL.', true,
    false, true]],
  ['<input type=url>', 'https://a.test/', ['', '', true, true, false]],
  ['<input pattern="[a-z]+">', 'abc', ['', '', true, true, false]],
  ['<input pattern="[a-z]+">', 'ab1', ['patternMismatch',
    'Please match the requested format.', true, false, true]],
  ['<input type=number min=2 max=10 step=2>', '1',
    ['rangeUnderflow,stepMismatch',
      'Value must be greater than or equal to 2.', true, false, true]],
  ['<input type=number min=2 max=10 step=2>', '12', ['rangeOverflow',
    'Value must be less than or equal to 10.', true, false, true]],
  ['<input type=number min=2 max=10 step=2>', '5', ['stepMismatch',
    'Please enter a valid value. The two nearest valid values are 4 and 6.',
    true, false, true]],
  ['<input type=number required>', 'abc',
    ['valueMissing', 'Please fill out this field.', true, false, true]],
  ['<input type=date min=2024-01-01>', '2023-12-31', ['rangeUnderflow',
    'Value must be greater than or equal to 2024-01-01.', true, false, true]],
  ['<input required disabled>', null, ['', '', false, true, false]],
  ['<input required readonly>', null, ['', '', false, true, false]],
  ['<input type=hidden required>', null, ['', '', false, true, false]],
  ['<select required><option value="">Pick</option><option>a</option></select>',
    null, ['valueMissing', 'Please select an item in the list.', true, false,
      true]],
  ['<textarea required></textarea>', null,
    ['valueMissing', 'Please fill out this field.', true, false, true]],
  ['<fieldset disabled><input required></fieldset>', null,
    ['', '', false, true, false]],
  ['<button>b</button>', null, ['', '', true, true, false]],
  ['<button type=button>b</button>', null, ['', '', false, true, false]],
];

// Number and date values: [type, attributes, script, expected].
const kValues = [
  ['number', '', 'e.value = "4.5"; return [e.value, e.valueAsNumber];',
    ['4.5', 4.5]],
  ['number', '', 'e.value = "abc"; return [e.value, e.valueAsNumber];',
    ['', null]],
  ['number', '', 'e.valueAsNumber = 7; return e.value;', '7'],
  ['number', 'step=0.1', 'e.value = "0.2"; e.stepUp(); return e.value;',
    '0.3'],
  ['number', 'step=0.1 min=0 max=1', 'e.value = "0.95"; e.stepUp(); ' +
    'const a = e.value; e.stepUp(); const b = e.value; e.stepDown(3); ' +
    'return [a, b, e.value];', ['1', '1', '0.7']],
  ['number', 'step=any', 'return attempt(() => e.stepUp());',
    'InvalidStateError'],
  ['number', '', 'return attempt(() => { e.valueAsNumber = Infinity; });',
    'TypeError'],
  ['text', '', 'return [e.valueAsNumber, attempt(() => e.stepUp()), ' +
    'attempt(() => { e.valueAsNumber = 1; }), e.valueAsDate];',
  [null, 'InvalidStateError', 'InvalidStateError', null]],
  ['date', '', 'e.value = "2024-02-29"; return [e.valueAsNumber === ' +
    'Date.UTC(2024, 1, 29), e.valueAsDate instanceof Date, ' +
    'e.valueAsDate.toISOString()];', [true, true, '2024-02-29T00:00:00.000Z']],
  ['date', '', 'e.valueAsDate = new Date(Date.UTC(2025, 0, 15, 13)); ' +
    'const a = e.value; e.stepUp(3); return [a, e.value];',
  ['2025-01-15', '2025-01-18']],
  ['date', '', 'e.value = "2024-02-30"; const a = e.value; ' +
    'e.value = "2024-01-02"; ' +
    'const b = attempt(() => { e.valueAsDate = "x"; }); ' +
    'e.valueAsDate = null; return [a, b, e.value];', ['', 'TypeError', '']],
  ['time', '', 'e.value = "13:45"; const n = e.valueAsNumber; e.stepUp(); ' +
    'return [n, e.valueAsDate.toISOString(), e.value];',
  [49500000, '1970-01-01T13:46:00.000Z', '13:46']],
  ['month', '', 'e.value = "2024-03"; return [e.valueAsNumber, ' +
    'e.valueAsDate.toISOString()];', [650, '2024-03-01T00:00:00.000Z']],
  ['week', '', 'e.value = "2024-W01"; const a = e.valueAsDate.toISOString();' +
    ' e.stepUp(); return [a, e.value];',
  ['2024-01-01T00:00:00.000Z', '2024-W02']],
  ['datetime-local', '', 'e.value = "2024-05-06 07:08"; return [e.value, ' +
    'e.valueAsNumber === Date.UTC(2024, 4, 6, 7, 8), e.valueAsDate];',
  ['2024-05-06T07:08', true, null]],
  ['range', '', 'const a = e.value; e.value = "150"; const b = e.value; ' +
    'e.value = "-3"; return [a, b, e.valueAsNumber];', ['50', '100', 0]],
  ['range', 'min=0 max=10 step=4', 'e.value = "7"; return e.value;', '8'],
  // Limits set as properties reach the attributes validation reads.
  ['number', '', 'e.min = "2"; e.max = "10"; e.value = "11"; ' +
    'return [e.getAttribute("max"), e.validity.rangeOverflow, e.maxLength, ' +
    'e.size, attempt(() => { e.maxLength = -1; }), e.readOnly = true, ' +
    'e.hasAttribute("readonly")];',
  ['10', true, -1, 20, 'IndexSizeError', true, true]],
  // A form outside the document still submits the controls inside it.
  ['text', 'name=q', 'const f = document.createElement("form"); ' +
    'e.value = "typed"; f.append(e); ' +
    'return new URLSearchParams(new FormData(f)).toString();', 'q=typed'],
  ['color', '', 'const a = e.value; e.value = "#ABCDEF"; const b = e.value; ' +
    'e.value = "red"; return [a, b, e.value];',
  ['#000000', '#abcdef', '#000000']],
];

async function main() {
  const window = new WebPageWindow({ show: true, width: 800, height: 900,
    webPreferences: { contextIsolation: true, sandbox: true,
      preload: path.join(__dirname, 'preload.js') } });
  const contents = window.webContents;
  const worldReports = [];
  ipc.on('forms-world', (event, report) => worldReports.push(report));
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage(
      'file://' + path.join(__dirname, 'pages', 'forms.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  await run(kHelpers);
  const send = (event) => contents.sendInputEvent(event);
  const type = async (text) => {
    for (const keyCode of text) send({ type: 'char', keyCode });
    await run('0');
  };
  const key = async (keyCode) => {
    send({ type: 'keyDown', keyCode });
    send({ type: 'keyUp', keyCode });
    await run('0');
  };
  const click = async (id) => {
    const [x, y] = await run(`centre('${id}')`);
    send({ type: 'mouseDown', x, y, button: 'left', clickCount: 1 });
    send({ type: 'mouseUp', x, y, button: 'left', clickCount: 1 });
    await run('0');
  };
  // The page's events once its queued ones (toggle, close) have run.
  const events = async () => {
    await sleep(20);
    return run('taken()');
  };
  const navigations = [];
  contents.on('will-navigate', (event, url) => {
    navigations.push(url.slice(url.lastIndexOf('/')));
    event.preventDefault();
  });

  // A form's elements: by index, id and name, radio groups, live.
  expect('elements', await run(`(() => {
    const form = $('order');
    const elements = form.elements;
    const size = elements.size;
    const result = [elements instanceof HTMLFormControlsCollection,
      elements === form.elements, elements.length, form.length,
      [...elements].map((e) => e.id || e.type),
      elements[0].id, elements.item(1).value, elements.namedItem('user').id,
      elements.user === form.user, form.outside.id, form.go.value,
      size instanceof RadioNodeList, size.length, size.value,
      form.size instanceof RadioNodeList, elements.nothing, form.nothing,
      elements.namedItem('nothing')];
    size.value = 'l';
    result.push(size.value, form.querySelector('[value=m]').checked);
    const added = document.createElement('input');
    added.name = 'late';
    form.append(added);
    result.push(elements.length, elements.late === added, form.late === added);
    added.remove();
    size.value = 'm';
    const loose = document.createElement('form');
    loose.innerHTML = '<input name="email" type="email" required>';
    loose.elements.email.value = 'nope';
    result.push(loose.elements.length, loose.elements.email.validationMessage,
      loose.checkValidity(), elements.length);
    return result;
  })()`), [true, true, 13, 13,
    ['user', 'radio', 'radio', 'radio', 'gift', 'note', 'colour', 'extra',
      'inner', 'out', 'go', 'plain', 'outside'],
    'user', 's', 'user', true, 'outside', 'fast', true, 3, 'm', true, null,
    null, null, 'l', false, 14, true, true, 1,
    'Please enter an email address.', false, 13]);

  // Submission: the submitter reaches the event and the entry list, which
  // FormData gives alike; a real submission goes out with the same list.
  expect('submission', await run(`(() => {
    const form = $('order');
    const seen = [];
    const listener = (event) => {
      event.preventDefault();
      seen.push([event instanceof SubmitEvent,
        event.submitter && event.submitter.id,
        new URLSearchParams(new FormData(form, event.submitter)).toString()]);
    };
    form.addEventListener('submit', listener);
    form.requestSubmit();
    form.requestSubmit($('go'));
    $('go').click();
    const errors = [attempt(() => form.requestSubmit($('plain'))),
      attempt(() => form.requestSubmit($('send')))];
    form.removeEventListener('submit', listener);
    form.requestSubmit($('go'));
    return [seen, errors];
  })()`), [[
    [true, null, 'user=ann&size=m&gift=on&note=first&colour=blue&inner=x&' +
      'outside=o'],
    [true, 'go', 'user=ann&size=m&gift=on&note=first&colour=blue&inner=x&' +
      'go=fast&outside=o'],
    [true, 'go', 'user=ann&size=m&gift=on&note=first&colour=blue&inner=x&' +
      'go=fast&outside=o'],
  ], ['TypeError', 'NotFoundError']]);
  await sleep(20);
  expect('submitted', navigations.splice(0), [
    '/sent?user=ann&size=m&gift=on&note=first&colour=blue&inner=x&go=fast&' +
    'outside=o']);

  // Reset: values and checkedness go back to their defaults.
  expect('reset', await run(`(() => {
    const form = $('order');
    const state = () => [$('user').value, $('user').defaultValue,
      $('user').getAttribute('value'), $('gift').checked,
      $('gift').defaultChecked, $('note').value, $('note').defaultValue,
      form.elements.size.value, $('colour').value];
    $('user').value = 'bob';
    form.elements.size.value = 'l';
    $('gift').checked = false;
    $('note').value = 'changed';
    const before = state();
    let prevented = true;
    form.addEventListener('reset', (event) => {
      if (prevented) event.preventDefault();
    });
    form.reset();
    const kept = state();
    prevented = false;
    form.reset();
    return [before, kept, state()];
  })()`), [
    ['bob', 'ann', 'ann', false, true, 'changed', 'first', 'l', 'blue'],
    ['bob', 'ann', 'ann', false, true, 'changed', 'first', 'l', 'blue'],
    ['ann', 'ann', 'ann', true, true, 'first', 'first', 'm', 'blue']]);

  expect('validation table', await run(`((rows) => rows.map(([html, value]) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    document.body.append(holder);
    const element = holder.querySelector('input, select, textarea, button');
    if (value !== null) element.value = value;
    const row = [flagsOf(element), element.validationMessage,
      element.willValidate, element.checkValidity(),
      element.matches(':invalid')];
    holder.remove();
    return row;
  }))(${JSON.stringify(kValidation.map(([html, value]) => [html, value]))})`),
  kValidation.map((row) => row[2]));

  // A form's validation: invalid events, submission stopped unless told
  // not to validate, custom messages, the focus on the first failing
  // control, and the :invalid style.
  expect('form validation', await run(`(() => {
    const form = $('checked-form');
    const need = $('need');
    const seen = [];
    need.addEventListener('invalid', (event) => seen.push('invalid ' +
      event.cancelable));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      seen.push('submit ' + event.submitter.id);
    });
    const style = () => getComputedStyle(need).color;
    const out = [form.checkValidity(), form.matches(':invalid'), style()];
    form.requestSubmit($('send'));
    form.requestSubmit($('skip'));
    form.noValidate = true;
    form.requestSubmit($('send'));
    form.noValidate = false;
    out.push(seen.splice(0));
    out.push(form.reportValidity(), document.activeElement === need);
    need.blur();
    need.addEventListener('invalid', (event) => event.preventDefault(),
      { once: true });
    out.push(need.reportValidity(), document.activeElement === need);
    seen.length = 0;
    need.value = 'x';
    out.push(form.checkValidity(), style(), seen.length);
    need.setCustomValidity('Bad');
    out.push(flagsOf(need), need.validationMessage, need.checkValidity(),
      attempt(() => need.setCustomValidity()));
    need.setCustomValidity('');
    out.push(need.checkValidity(), form.matches(':valid'));
    need.value = '';
    return out;
  })()`), [false, true, 'rgb(255, 0, 0)',
    ['invalid true', 'invalid true', 'submit skip', 'submit send'],
    false, true, false, false, true, 'rgb(0, 128, 0)', 0,
    'customError', 'Bad', false, 'TypeError', true, true]);

  expect('values table', await run(`((rows) => rows.map(([t, attrs, code]) => {
    const holder = document.createElement('div');
    holder.innerHTML = '<input type="' + t + '" ' + attrs + '>';
    try {
      const value = new Function('e', 'attempt', code)(
        holder.firstElementChild, attempt);
      return JSON.parse(JSON.stringify(value));
    } catch (error) {
      return 'threw ' + error.name + ': ' + error.message;
    }
  }))(${JSON.stringify(kValues)})`), kValues.map((row) => row[3]));

  expect('control members', await run(`(() => {
    const gift = $('gift');
    gift.indeterminate = true;
    const out = [gift.matches(':indeterminate')];
    gift.click();
    out.push(gift.indeterminate, gift.checked, gift.defaultChecked);
    gift.click();
    const user = $('user');
    user.value = 'typed';
    user.defaultValue = 'zed';
    out.push(user.value, user.getAttribute('value'));
    $('order').reset();
    out.push(user.value);
    user.defaultValue = 'ann';
    const label = document.createElement('label');
    label.htmlFor = 'user';
    document.body.append(label);
    const list = document.createElement('datalist');
    list.id = 'choices';
    document.body.append(list);
    user.setAttribute('list', 'choices');
    out.push(user.labels.length, user.labels[0] === label,
      $('need').labels.length, user.list === list, $('field').list);
    label.remove();
    list.remove();
    user.removeAttribute('list');
    return out;
  })()`), [true, false, false, true, 'typed', 'zed', 'zed', 1, true, 0,
    true, null]);

  // The selection of text fields, set by script and edited by typed keys.
  await run(`$('field').focus(); $('field').setSelectionRange(6, 11);
    $('field').addEventListener('select', () => log('select'));`);
  expect('selection set', await run(`[$('field').selectionStart,
    $('field').selectionEnd, $('field').selectionDirection]`),
  [6, 11, 'none']);
  await type('there');
  const afterTyping = await run(`[$('field').value, $('field').selectionStart,
    $('field').selectionEnd]`);
  await run(`$('field').setSelectionRange(0, 0)`);
  await type('Oh ');
  const atStart = await run(`$('field').value`);
  await run(`$('field').select()`);
  await type('x');
  expect('typed at the selection', [afterTyping, atStart,
    await run(`$('field').value`), await events()],
  [['hello there', 11, 11], 'Oh hello there', 'x',
    ['select', 'select', 'select']]);
  // Typed text counts as the user's edit: length limits apply.
  await run(`$('field').setAttribute('minlength', '5')`);
  expect('too short after typing', await run(`[flagsOf($('field')),
    $('field').validationMessage,
    (($('field').value = 'y'), flagsOf($('field')))]`),
  ['tooShort', 'Please lengthen this text to 5 characters or more (you are ' +
    'currently using 1 character).', '']);
  await run(`$('field').removeAttribute('minlength');
    $('field').value = 'abcdef'; $('field').setSelectionRange(1, 3);
    $('field').setRangeText('XY', 2, 4, 'select');`);
  const selected = await run(`[$('field').value, $('field').selectionStart,
    $('field').selectionEnd]`);
  await run(`$('field').setRangeText('Q')`);
  const preserved = await run(`[$('field').value, $('field').selectionStart,
    $('field').selectionEnd]`);
  await type('Z');
  expect('range text', [selected, preserved, await run(`$('field').value`),
    await run(`(() => { const f = $('field'); f.value = 'abc';
      return ['start', 'end', 'preserve'].map((mode) => {
        f.setSelectionRange(1, 1); f.setRangeText('--', 0, 1, mode);
        const r = [f.value, f.selectionStart, f.selectionEnd];
        f.value = 'abc';
        return r;
      }).concat([attempt(() => f.setRangeText('x', 2, 1))]); })()`)],
  [['abXYef', 2, 4], ['abQef', 2, 3], 'abZef',
    [['--bc', 0, 0], ['--bc', 2, 2], ['--bc', 0, 2], 'IndexSizeError']]);
  await run(`$('area').focus(); $('area').setSelectionRange(1, 2, 'backward')`);
  const direction = await run(`$('area').selectionDirection`);
  await type('Z');
  expect('textarea and other types', [direction, await run(`[$('area').value,
    $('area').defaultValue, $('area').textLength,
    (() => { const e = document.createElement('input'); e.type = 'email';
      return e.selectionStart; })(),
    attempt(() => $('number').setSelectionRange(0, 0)),
    attempt(() => { $('number').selectionStart = 0; })]`)],
  ['backward', ['aZc', 'abc', 3, null, 'InvalidStateError',
    'InvalidStateError']]);
  await events();

  // Dialogs.
  expect('dialog shown', await run(`(() => {
    const box = $('box');
    box.addEventListener('close', () => log('close ' + box.returnValue));
    box.addEventListener('cancel', () => log('cancel'));
    const out = [box instanceof HTMLDialogElement,
      document.createElement('dialog') instanceof HTMLDialogElement];
    box.show();
    out.push(box.open, document.activeElement.id, box.matches(':modal'),
      attempt(() => box.showModal()));
    box.close('done');
    out.push(box.open, box.returnValue);
    box.close('again');
    return out;
  })()`), [true, true, true, 'box-field', false, 'InvalidStateError', false,
    'done']);
  expect('dialog closed once', await events(), ['close done']);
  await run(`$('behind').addEventListener('click', () => log('behind'));
    $('behind').focus(); $('box').showModal()`);
  expect('modal', await run(`[$('box').matches(':modal'),
    document.activeElement.id, ($('behind').focus(), document.activeElement.id),
    attempt(() => $('box').show())]`),
  [true, 'box-field', 'box-field', 'InvalidStateError']);
  await click('behind');
  await key('Escape');
  expect('escape cancels the modal dialog', [await events(),
    await run(`[$('box').open, document.activeElement.id]`)],
  [['cancel', 'close done'], [false, 'behind']]);
  await click('behind');
  await run(`$('box').showModal();
    $('box').addEventListener('cancel', (e) => e.preventDefault(),
      { once: true })`);
  await key('Escape');
  const held = await run(`$('box').open`);
  await run(`$('yes').click()`);
  const agreed = await run(`[$('box').open, $('box').returnValue]`);
  await run(`$('box').showModal(); $('no').click()`);
  expect('dialog forms', [held, agreed, await run(`$('box').returnValue`),
    await events()],
  [true, [false, 'agreed'], 'agreed',
    ['behind', 'cancel', 'close agreed', 'close agreed']]);

  // Popovers.
  await run(`for (const id of ['tip', 'menu', 'pinned', 'more']) {
    $(id).addEventListener('beforetoggle', (e) =>
      log(id + ' before ' + e.oldState + '>' + e.newState));
    $(id).addEventListener('toggle', (e) =>
      log(id + ' toggle ' + e.oldState + '>' + e.newState));
  }`);
  expect('popover calls', await run(`(() => {
    const tip = $('tip');
    tip.showPopover();
    const out = [tip.matches(':popover-open'), tip.popover,
      $('pinned').popover, $('seen').popover,
      attempt(() => $('seen').showPopover()), tip.togglePopover(),
      tip.togglePopover(true), tip.togglePopover(true)];
    $('pinned').showPopover();
    $('menu').showPopover();
    out.push(tip.matches(':popover-open'),
      $('pinned').matches(':popover-open'));
    $('menu').hidePopover();
    $('menu').hidePopover();
    tip.addEventListener('beforetoggle', (e) => e.preventDefault(),
      { once: true });
    tip.showPopover();
    out.push(tip.matches(':popover-open'),
      new ToggleEvent('toggle', { oldState: 'open', newState: 'closed' })
        .newState, $('opener').popoverTargetElement === tip,
      $('closer').popoverTargetAction, $('plain').popoverTargetElement);
    return out;
  })()`), [true, 'auto', 'manual', null, 'NotSupportedError', false, true,
    true, false, true, false, 'closed', true, 'hide', null]);
  expect('popover events', await events(), [
    'tip before closed>open', 'tip before open>closed',
    'tip before closed>open', 'pinned before closed>open',
    'menu before closed>open', 'tip before open>closed',
    'menu before open>closed', 'tip before closed>open',
    'tip toggle closed>closed', 'pinned toggle closed>open',
    'menu toggle closed>closed']);
  await click('opener');
  const opened = await run(`$('tip').matches(':popover-open')`);
  await click('opener');
  const toggled = await run(`$('tip').matches(':popover-open')`);
  await click('opener');
  await click('closer');
  const hidden = await run(`$('tip').matches(':popover-open')`);
  await run(`$('tip').showPopover()`);
  await key('Escape');
  const escaped = await run(`[$('tip').matches(':popover-open'),
    $('pinned').matches(':popover-open')]`);
  await run(`$('tip').showPopover()`);
  await click('seen');
  expect('popover buttons and dismissal', [opened, toggled, hidden, escaped,
    await run(`$('tip').matches(':popover-open')`)],
  [true, false, false, [false, true], false]);
  await run(`$('more').open = true`);
  // Each show and hide above ran in a task of its own: a toggle each.
  const shown = ['tip before closed>open', 'tip toggle closed>open',
    'tip before open>closed', 'tip toggle open>closed'];
  expect('details toggle', await events(),
    [...shown, ...shown, ...shown, ...shown, 'more toggle closed>open']);

  // Inertness, internals and visibility.
  await run(`$('sleeper').addEventListener('click', () => log('sleeper'))`);
  await click('sleeper');
  expect('inert', await run(`[$('asleep').inert,
    ($('sleeper').focus(), document.activeElement.id),
    ($('asleep').inert = false, $('sleeper').focus(),
      document.activeElement.id),
    ($('asleep').inert = true, document.activeElement.id)]`),
  [true, '', 'sleeper', 'sleeper']);
  await click('sleeper');
  await run(`$('asleep').inert = false`);
  await click('sleeper');
  expect('inert clicks', await events(), ['sleeper']);

  expect('internals', await run(`(() => {
    const rating = $('rating');
    const internals = rating.internals;
    rating.addEventListener('invalid', () => log('rating invalid'));
    const out = [internals instanceof ElementInternals,
      internals.form === $('custom-form'), internals.labels.length,
      internals.willValidate, internals.checkValidity(),
      attempt(() => internals.setValidity({ valueMissing: true }))];
    internals.setValidity({ valueMissing: true }, 'Pick one');
    out.push(internals.validity.valueMissing, internals.validity.valid,
      internals.validationMessage, internals.checkValidity(),
      $('custom-form').checkValidity(), rating.matches(':invalid'));
    internals.setValidity({});
    out.push(internals.checkValidity(),
      attempt(() => rating.attachInternals()),
      attempt(() => document.createElement('div').attachInternals()));
    const plain = $('plain-box').internals;
    out.push(attempt(() => plain.form), attempt(() => plain.setFormValue('x')));
    plain.states.add('on');
    out.push(plain.states instanceof CustomStateSet, plain.states.has('on'),
      [...plain.states], plain.states.size,
      $('plain-box').matches(':state(on)'));
    plain.states.delete('on');
    out.push($('plain-box').matches(':state(on)'),
      new URLSearchParams(new FormData($('custom-form'))).toString());
    $('custom-form').requestSubmit();
    $('custom-form').reset();
    return out;
  })()`), [true, true, 1, true, true, 'TypeError', true, false, 'Pick one',
    false, false, true, true, 'NotSupportedError', 'NotSupportedError',
    'NotSupportedError', 'NotSupportedError', true, true, ['on'], 1, true,
    false, 'rating=3']);
  await sleep(20);
  expect('custom element submitted and reset', [navigations.splice(0),
    await events()], [['/forms.html?rating=3'],
    ['rating invalid', 'rating invalid', 'rating reset']]);

  expect('checkVisibility', await run(`[$('seen').checkVisibility(),
    $('in-gone').checkVisibility(), $('faded').checkVisibility(),
    $('faded').checkVisibility({ checkOpacity: true }),
    $('unseen').checkVisibility(),
    $('unseen').checkVisibility({ checkVisibilityCSS: true }),
    document.createElement('span').checkVisibility()]`),
  [true, false, true, false, true, false, false]);

  // Scrolled into view: the start, end, centre or nearest edge of the
  // element at that of the view; a scroll container around it scrolls
  // too.
  expect('scrollIntoView', await run(`(() => {
    const far = $('far');
    const at = () => Math.round(far.getBoundingClientRect().top);
    const out = [];
    far.scrollIntoView();
    out.push(at());
    far.scrollIntoView(false);
    out.push(at() + 100 === innerHeight);
    far.scrollIntoView({ block: 'center' });
    out.push(Math.abs(at() + 50 - innerHeight / 2) <= 1);
    // Already in view: it stays where it is.
    far.scrollIntoView({ block: 'nearest' });
    out.push(Math.abs(at() + 50 - innerHeight / 2) <= 1);
    scrollTo(0, 0);
    far.scrollIntoView({ block: 'nearest' });
    out.push(at() + 100 === innerHeight,
      attempt(() => far.scrollIntoView({ block: 'top' })));
    scrollTo(0, 0);
    $('deep').scrollIntoView();
    out.push($('pane').scrollTop, scrollY === Math.round(
      $('pane').getBoundingClientRect().top + scrollY));
    $('pane').scrollTop = 0;
    scrollTo(0, 0);
    return out;
  })()`), [0, true, true, true, true, 'TypeError', 400, true]);

  // The preload's isolated world has the same classes of its own.
  for (let i = 0; i < 300 && worldReports.length === 0; i++) await sleep(10);
  expect('isolated world', worldReports[0], {
    elements: [true, 13, 'user', true, 'm'],
    validity: [true, 'Please fill out this field.', false],
    dates: [true, '2024-02-29T00:00:00.000Z', 'TypeError'],
    dialog: [true, true, false],
    popover: [true, false],
  });

  window.destroy();
  for (const failure of failures) console.log('FAILED ' + failure);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length ? 1 : 0);
}

app.whenReady().then(main);
