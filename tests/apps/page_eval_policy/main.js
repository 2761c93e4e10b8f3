// A page's content security policy decides whether strings are evaluated
// as script in its main world (the policies of its head's
// <meta http-equiv> elements), and a world's own policy in that world; the
// frame module's getEvalAllowed() answers the main world's rule. Prints
// "FAILED <name>: <why>" for each check that does not hold, then exits 1.
const path = require('path');
const { app, WebPageWindow } = require('vireo');
app.on('window-all-closed', () => {});

const failures = [];
const expect = (name, actual, expected) => {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${name}: ${a}, expected ${e}`);
};

async function open(page, webPreferences) {
  const window = new WebPageWindow({ show: false, width: 200, height: 200,
    webPreferences });
  await new Promise((resolve) => {
    window.webContents.once('did-finish-load', resolve);
    window.webContents.loadPage(
      'file://' + path.join(__dirname, 'pages', page), {});
  });
  return window;
}

// What each way of evaluating a string gives in the page's main world,
// and the frame module's answer.
const probe = `(() => {
  const run = (f) => { try { return f(); } catch (e) { return e.name; } };
  return { eval: run(() => eval('1 + 1')),
    fn: run(() => new Function('return 2')()),
    allowed: require('vireo').pageFrame.getEvalAllowed() };
})()`;

async function mainWorld() {
  const prefs = { nodeIntegration: true, contextIsolation: false,
    sandbox: false };
  for (const [page, evaluated] of [
    ['refused.html', false],
    ['default_refused.html', false],
    ['two_policies.html', false],
    ['allowed.html', true],
    ['script_src_wins.html', true],
    ['none.html', true],
  ]) {
    const window = await open(page, prefs);
    const result = await window.webContents.mainFrame.runScriptInWindow(probe);
    expect(page, result, evaluated ? { allowed: true, eval: 2, fn: 2 }
      : { allowed: false, eval: 'EvalError', fn: 'EvalError' });
    window.destroy();
  }
  // A page without Node, sandboxed or not, follows its policy the same.
  for (const sandbox of [false, true]) {
    for (const [page, evaluated] of [['refused.html', 'EvalError'],
      ['allowed.html', 2]]) {
      const window = await open(page, { sandbox });
      expect(`${page} without Node${sandbox ? ', sandboxed' : ''}`,
        await window.webContents.mainFrame.runScriptInWindow(
          `(() => { try { return eval('1 + 1'); } catch (e) { return e.name; } })()`),
        evaluated);
      window.destroy();
    }
  }
  // The page's own script saw the head's policy before it ran.
  const window = await open('refused.html', prefs);
  expect('page script', await window.webContents.mainFrame
    .runScriptInWindow('window.early'), 'EvalError');
  // Node's contexts keep their own rule in that process, both ways.
  expect('node contexts', await window.webContents.mainFrame.runScriptInWindow(`(() => {
    const vm = require('vm');
    const run = (options) => { try {
      return vm.runInNewContext("eval('5')", {}, options);
    } catch (e) { return e.name; } };
    return [run({}), run({ contextCodeGeneration: { strings: false } })];
  })()`), [5, 'EvalError']);
  window.destroy();
}

// A world's own policy refuses evaluation in that world only; the page's
// main world (without a policy) still evaluates.
async function isolatedWorlds() {
  const window = await open('allowed.html', { nodeIntegration: true,
    contextIsolation: false, sandbox: false });
  const result = await window.webContents.mainFrame.runScriptInWindow(`(async () => {
    const frame = require('vireo').pageFrame;
    frame.setIsolatedWorldInfo(1000, { securityOrigin: 'file://',
      csp: "script-src 'self'" });
    frame.setIsolatedWorldInfo(1001, { securityOrigin: 'file://',
      csp: "script-src 'self' 'unsafe-eval'" });
    const run = (world) => frame.executeJavaScriptInIsolatedWorld(world,
      [{ code: "(() => { try { return eval('3'); } catch (e) { return e.name + ': ' + e.message; } })()" }]);
    return [await run(1000), await run(1001), await run(1002), eval('4')];
  })()`);
  expect('worlds', result, ['EvalError: Refused to evaluate a string as ' +
    "JavaScript because 'unsafe-eval' is not an allowed source of script " +
    "in the following Content Security Policy directive: \"script-src " +
    "'self'\".", 3, 3, 4]);
  window.destroy();
}

app.whenReady().then(async () => {
  for (const check of [mainWorld, isolatedWorlds]) {
    try {
      await check();
    } catch (e) {
      failures.push(`${check.name} threw: ${e.stack}`);
    }
  }
  for (const failure of failures) console.log(`FAILED ${failure}`);
  if (failures.length === 0) console.log('all checks passed');
  app.exit(failures.length === 0 ? 0 : 1);
});
