// A context-isolated preload: once the page is parsed, reads the page's
// forms, dialogs and popovers through its own world's classes and sends
// what it saw to the main script.
const { ipc } = require('vireo');

window.addEventListener('DOMContentLoaded', () => {
  const $ = (id) => document.getElementById(id);
  const attempt = (fn) => {
    try {
      return fn();
    } catch (error) {
      return error.name;
    }
  };
  const report = {};
  const form = $('order');
  report.elements = [form.elements instanceof HTMLFormControlsCollection,
    form.elements.length, form.user.id,
    form.elements.size instanceof RadioNodeList, form.elements.size.value];
  const need = $('need');
  report.validity = [need.validity.valueMissing, need.validationMessage,
    need.checkValidity()];
  const date = document.createElement('input');
  date.type = 'date';
  date.value = '2024-02-29';
  report.dates = [date.valueAsDate instanceof Date,
    date.valueAsDate.toISOString(),
    attempt(() => { date.valueAsDate = {}; })];
  const dialog = document.createElement('dialog');
  document.body.append(dialog);
  dialog.showModal();
  report.dialog = [dialog instanceof HTMLDialogElement, dialog.open,
    (dialog.close(), dialog.open)];
  dialog.remove();
  const pinned = $('pinned');
  pinned.showPopover();
  report.popover = [pinned.matches(':popover-open'),
    (pinned.hidePopover(), pinned.matches(':popover-open'))];
  ipc.send('forms-world', report);
});
