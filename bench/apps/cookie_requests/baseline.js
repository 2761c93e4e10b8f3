// The baseline: Node's http client (a keep-alive agent of 32 sockets) with
// a tough-cookie jar, or without a jar, for the same loads as the app's;
// and without a jar sending one fixed Cookie line of the same cookies, so
// that what the server spends on the extra bytes shows apart from any
// client's cookie handling.
// Arguments: the server's origin and the tough-cookie folder. Prints
// "<name> <milliseconds>" for each.
const http = require('http');
const { CookieJar } = require(process.argv[3]);

const origin = process.argv[2];
const kRequests = 2000;
const agent = new http.Agent({ keepAlive: true, maxSockets: 32 });
const now = () => Number(process.hrtime.bigint()) / 1e6;

function get(url, jar, fixed) {
  return new Promise((resolve, reject) => {
    const send = (cookie) => {
      const request = http.get(url,
        { agent, headers: cookie ? { Cookie: cookie } : {} }, (response) => {
          response.resume();
          response.on('end', async () => {
            if (jar) {
              for (const line of response.headers['set-cookie'] || []) {
                await jar.setCookie(line, url);
              }
            }
            resolve();
          });
        });
      request.on('error', reject);
    };
    if (jar) jar.getCookieString(url).then(send, reject);
    else send(fixed || '');
  });
}

async function timed(url, jar, parallel, fixed) {
  const t0 = now();
  let next = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    while (next++ < kRequests) await get(url, jar, fixed);
  }));
  return now() - t0;
}

(async () => {
  const jar = new CookieJar();
  await get(`${origin}/prime`, jar);
  await get(`${origin}/plain`, null);
  const line = await jar.getCookieString(`${origin}/cookies`);
  const times = {
    'node-cookies-serial': await timed(`${origin}/cookies`, jar, 1),
    'node-cookies-32': await timed(`${origin}/cookies`, jar, 32),
    'node-plain-serial': await timed(`${origin}/plain`, null, 1),
    'node-plain-32': await timed(`${origin}/plain`, null, 32),
    'node-fixed-cookie-serial':
      await timed(`${origin}/cookies`, null, 1, line),
    'node-fixed-cookie-32': await timed(`${origin}/cookies`, null, 32, line),
  };
  for (const [name, ms] of Object.entries(times)) {
    process.stdout.write(`${name} ${ms.toFixed(3)}\n`);
  }
  agent.destroy();
})();
