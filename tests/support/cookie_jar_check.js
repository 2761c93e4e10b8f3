// Answers, for each step of the JSON list in argv[2], what a tough-cookie jar
// makes of it: ["set", url, line, context] prints "1" when the jar keeps (or
// removes by) the line, "0" when it refuses it; ["get", url, context] prints
// the Cookie line the jar sends. The context is "strict", "lax" or "none"
// (cross-site). One answer a line.
const path = require('path');
const { CookieJar } = require(path.join(__dirname, 'node_packages',
  'node_modules', 'tough-cookie'));

// Refused prefixes throw, as every other refusal does.
const jar = new CookieJar(undefined, { prefixSecurity: 'strict' });
for (const [kind, url, ...rest] of JSON.parse(process.argv[2])) {
  let answer;
  if (kind === 'set') {
    const [line, sameSiteContext] = rest;
    try {
      jar.setCookieSync(line, url, { sameSiteContext });
      answer = '1';
    } catch {
      answer = '0';
    }
  } else {
    answer = jar.getCookieStringSync(url, { sameSiteContext: rest[0] });
  }
  process.stdout.write(`${answer}\n`);
}
