// Answers, for each [pattern, base, url] of the JSON list in argv[2], how
// the URL pattern library reads it: "1" a match, "0" none, "E" a pattern it
// refuses. One answer a line.
const path = require('path');
const { URLPattern } = require(path.join(__dirname, 'node_packages',
  'node_modules', 'urlpattern-polyfill', 'dist', 'urlpattern.cjs'));

for (const [pattern, base, url] of JSON.parse(process.argv[2])) {
  let answer;
  try {
    answer = new URLPattern(pattern, base).test(url) ? '1' : '0';
  } catch {
    answer = 'E';
  }
  process.stdout.write(`${answer}\n`);
}
