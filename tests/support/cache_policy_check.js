// Answers, for each case of the JSON list in argv[2], how the package
// http-cache-semantics reads it as a private cache without heuristic
// freshness. A case is [method, status, response headers, headers of the
// request that got it, headers of a later request, seconds later, the
// response time in milliseconds]; headers are objects of lower-case names.
// The answer, one a line: "storable fresh ttl", where storable and fresh
// (the later request taken without asking the server) are "1" or "0" and
// ttl is the milliseconds it stays fresh.
const path = require('path');
const CachePolicy = require(path.join(__dirname, 'node_packages',
  'node_modules', 'http-cache-semantics'));

let clock = 0;
CachePolicy.prototype.now = () => clock;

for (const [method, status, response, request, later, seconds, time] of
  JSON.parse(process.argv[2])) {
  const url = '/r';
  const host = 'a.test';
  clock = time;
  const policy = new CachePolicy(
    { method, url, headers: { host, ...request } },
    { status, headers: response },
    { shared: false, cacheHeuristic: 0 });
  clock = time + seconds * 1000;
  const storable = policy.storable();
  const fresh = storable && policy.satisfiesWithoutRevalidation(
    { method, url, headers: { host, ...later } });
  process.stdout.write(
    `${storable ? 1 : 0} ${fresh ? 1 : 0} ${policy.timeToLive()}\n`);
}
