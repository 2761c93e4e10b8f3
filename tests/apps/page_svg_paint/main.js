// Inline SVG drawings painted into the page and hit by their outline, and
// scroll containers painted scrolled. Prints a line per check.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, WebPageWindow } = require('vireo');

const tick = (ms = 30) => new Promise((resolve) => setTimeout(resolve, ms));

// The painted colour at (x, y) of a capture, as "r,g,b".
function pixel(image, x, y) {
  const { width } = image.getSize();
  const bytes = image.toBitmap();
  const i = (y * width + x) * 4;
  return [bytes[i + 2], bytes[i + 1], bytes[i]].join(',');
}

app.whenReady().then(async () => {
  const window = new WebPageWindow({ show: false, width: 500, height: 400 });
  const contents = window.webContents;
  await new Promise((resolve) => {
    contents.once('did-finish-load', resolve);
    contents.loadPage('file://' + path.join(__dirname, 'pages', 'index.html'), {});
  });
  const run = (code) => contents.mainFrame.runScriptInWindow(code);
  const colours = async (points) => {
    const image = await contents.capturePage();
    return points.map(([x, y]) => `${x},${y}=${pixel(image, x, y)}`).join(' ');
  };

  // A file the page names must not reach the drawing: the same green PNG
  // as the data: image, written beside it.
  const png = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'svg-paint-')),
    'green.png');
  const data = await run('greenImage');
  fs.writeFileSync(png, Buffer.from(data.split(',')[1], 'base64'));
  await run(`document.getElementById('local').setAttribute('href',
    ${JSON.stringify('file://' + png)})`);
  await tick();

  console.log(`shapes: ${await colours([[30, 30], [11, 11], [100, 30],
    [83, 13], [145, 30], [175, 30], [220, 10], [220, 40], [270, 30],
    [330, 11], [330, 30], [370, 20], [315, 75], [355, 75], [25, 125],
    [75, 175]])}`);
  // Text anchored at its middle: its ink on both sides of x = 60.
  {
    const image = await contents.capturePage();
    const ink = [0, 0];
    for (let y = 70; y < 95; y++) {
      for (let x = 40; x < 80; x++) {
        if (pixel(image, x, y) === '0,0,0') ink[x < 60 ? 0 : 1]++;
      }
    }
    console.log(`text: ${ink[0] > 10 && ink[1] > 10}`);
  }
  console.log(`hits: ${await run('hits()')}`);
  console.log(`pointer-events: ${await run(`(() => {
    const at = (id, x, y) => {
      const hit = document.elementFromPoint(x, y);
      return id + ':' + (hit ? hit.id || hit.localName : 'none');
    };
    const ring = document.getElementById('ring');
    const dot = document.getElementById('dot');
    const out = [at('inside', 330, 30)];
    ring.setAttribute('pointer-events', 'all');
    out.push(at('all', 330, 30));
    ring.style.pointerEvents = 'fill';
    out.push(at('fill', 330, 30), at('fill on stroke', 330, 9));
    dot.style.pointerEvents = 'none';
    out.push(at('none', 100, 30));
    dot.style.pointerEvents = '';
    const hide = document.createElement('style');
    hide.textContent = '.dot { display: none }';
    document.head.append(hide);
    out.push(at('display none', 100, 30));
    hide.remove();
    const label = document.getElementById('label');
    out.push(at('text', 60, 80));
    label.style.pointerEvents = 'none';
    out.push(at('text none', 60, 80));
    ring.style.visibility = 'hidden';
    ring.removeAttribute('pointer-events');
    ring.style.pointerEvents = '';
    out.push(at('hidden', 330, 11));
    ring.style.visibility = '';
    const p = (x, y) => Object.assign(document.getElementById('chart')
      .createSVGPoint(), { x, y });
    out.push('fill ' + [ring.isPointInFill(p(330, 30)),
      ring.isPointInFill(p(360, 30)), dot.isPointInFill(p(100, 45)),
      dot.isPointInFill(p(85, 15))].join(','));
    out.push('stroke ' + [ring.isPointInStroke(p(330, 11)),
      ring.isPointInStroke(p(330, 30)), document.getElementById('line')
        .isPointInStroke(p(239, 12))].join(','));
    return out.join(' ');
  })()`)}`);

  // The mouse's target follows the outline too.
  await run(`window.targets = [];
    document.addEventListener('mousedown', (e) => targets.push(e.target.id))`);
  for (const [x, y] of [[100, 30], [83, 13]]) {
    contents.sendInputEvent({ type: 'mouseDown', x, y, button: 'left', clickCount: 1 });
    contents.sendInputEvent({ type: 'mouseUp', x, y, button: 'left', clickCount: 1 });
  }
  await tick();
  console.log(`mouse: ${await run('targets.join(",")')}`);

  // A rule that starts to match, and a shape changed by script, repaint.
  await run(`document.body.id = 'picked';
    document.getElementById('round').setAttribute('rx', '0');
    document.getElementById('half').remove()`);
  await tick();
  console.log(`changed: ${await colours([[100, 30], [11, 11], [270, 30]])}`);

  // The list scrolled by 100: its second block shows, clipped to its box.
  await run(`document.getElementById('list').scrollTop = 100`);
  await tick();
  console.log(`scrolled: ${await colours([[50, 250], [50, 299], [50, 305],
    [10, 210], [460, 360]])} hit ${await run(`[document.elementFromPoint(50, 250)
      .style.background, document.elementFromPoint(10, 210).id]`)}`);
  fs.rmSync(path.dirname(png), { recursive: true, force: true });
  app.quit();
});
