// `catalog` is what the preload published; fetch reaches the same handler
// that served this script.
const show = (names) => {
  const list = document.getElementById('items');
  list.textContent = '';
  for (const name of names) {
    const item = document.createElement('li');
    item.textContent = name;
    list.appendChild(item);
  }
};

async function run() {
  const lines = [];
  const about = await (await fetch('about.json')).json();
  lines.push(`${about.title}, served from ${origin}`);
  show(await catalog.list());
  lines.push(`added milk: ${await catalog.add('milk')} items`);
  try {
    await catalog.add('');
  } catch (error) {
    lines.push(`refused: ${error.message}`);
  }
  show(await catalog.list());
  const shown = [...document.querySelectorAll('li')].map((li) => li.textContent);
  lines.push(`the page shows: ${shown.join(', ')}`);
  return lines;
}

run().then((lines) => catalog.report({ lines }),
            (error) => catalog.report({ error: String(error) }));
