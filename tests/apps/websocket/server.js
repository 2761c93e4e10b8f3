// A loopback WebSocket server for the checks: each path is one behaviour.
//   /echo   echoes every message; the text "fragments" is answered by a
//           message in three frames, "ping" by a ping and then "pinged"
//           once the pong came back,
//           "bad-text" by text that is no UTF-8, "stray" by a continuation
//           of nothing, "masked" by a masked frame
//   /close  closes at once with 4001 "bye"
//   /auth   answers 401 with a Basic challenge
//   /wrong  answers 101 with a wrong Sec-WebSocket-Accept
//   /protocol      echoes, having chosen the first subprotocol offered
//   /bad-protocol  echoes, having chosen one that was not offered
// It speaks TLS when given a key and certificate.
// Every upgrade request is kept in `requests` (path, headers).
const crypto = require('crypto');
const http = require('http');
const https = require('https');

const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

const acceptOf = (key) =>
  crypto.createHash('sha1').update(key + GUID).digest('base64');

function frame(opcode, payload, fin = true) {
  const data = Buffer.isBuffer(payload) ? payload : Buffer.from(payload);
  let header;
  if (data.length < 126) {
    header = Buffer.from([(fin ? 0x80 : 0) | opcode, data.length]);
  } else if (data.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = (fin ? 0x80 : 0) | opcode;
    header[1] = 126;
    header.writeUInt16BE(data.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = (fin ? 0x80 : 0) | opcode;
    header[1] = 127;
    header.writeBigUInt64BE(BigInt(data.length), 2);
  }
  return Buffer.concat([header, data]);
}

function closeFrame(code, reason) {
  const payload = Buffer.alloc(2 + Buffer.byteLength(reason));
  payload.writeUInt16BE(code, 0);
  payload.write(reason, 2);
  return frame(0x8, payload);
}

// Reads the client's masked frames and hands on whole messages.
class Peer {
  constructor(socket, handlers) {
    this.socket = socket;
    this.handlers = handlers;
    this.buffer = Buffer.alloc(0);
    this.parts = [];
    this.opcode = 0;
    this.sawUnmasked = false;
    socket.on('data', (data) => this.feed(data));
  }

  feed(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      let size = b[1] & 0x7f;
      let offset = 2;
      if (size === 126) {
        if (b.length < 4) return;
        size = b.readUInt16BE(2);
        offset = 4;
      } else if (size === 127) {
        if (b.length < 10) return;
        size = Number(b.readBigUInt64BE(2));
        offset = 10;
      }
      const masked = (b[1] & 0x80) !== 0;
      if (!masked) this.sawUnmasked = true;
      const end = offset + (masked ? 4 : 0) + size;
      if (b.length < end) return;
      const payload = Buffer.from(b.subarray(end - size, end));
      if (masked) {
        const mask = b.subarray(offset, offset + 4);
        for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i & 3];
      }
      this.buffer = b.subarray(end);
      this.onFrame((b[0] & 0x80) !== 0, b[0] & 0x0f, payload);
    }
  }

  onFrame(fin, opcode, payload) {
    if (opcode === 0x8) {
      this.handlers.close(payload);
      return;
    }
    if (opcode === 0xa) {
      this.handlers.pong(payload);
      return;
    }
    if (opcode !== 0) this.opcode = opcode;
    this.parts.push(payload);
    if (fin) {
      const data = Buffer.concat(this.parts);
      this.parts = [];
      this.handlers.message(this.opcode, data);
    }
  }
}

function behave(path, socket, peer) {
  if (path === '/close') {
    socket.write(closeFrame(4001, 'bye'));
    peer.handlers.close = () => socket.end();
    return;
  }
  if (path === '/count') {
    // Answers a close with the number of messages that came before it.
    let count = 0;
    peer.handlers.message = () => { count++; };
    peer.handlers.close = () => {
      socket.write(closeFrame(4000 + count, 'counted'));
      socket.end();
    };
    return;
  }
  peer.handlers.message = (opcode, data) => {
    if (opcode === 0x1 && data.toString() === 'fragments') {
      socket.write(Buffer.concat([
        frame(0x1, 'one', false), frame(0x0, 'two', false),
        frame(0x0, 'three', true),
      ]));
    } else if (opcode === 0x1 && data.toString() === 'stray') {
      socket.write(frame(0x0, 'nothing began'));
    } else if (opcode === 0x1 && data.toString() === 'masked') {
      socket.write(Buffer.from([0x81, 0x82, 1, 2, 3, 4, 0x60, 0x60]));
    } else if (opcode === 0x1 && data.toString() === 'bad-text') {
      socket.write(frame(0x1, Buffer.from([0x61, 0xc3, 0x28])));
    } else if (opcode === 0x1 && data.toString() === 'ping') {
      socket.write(frame(0x9, 'are you there'));
    } else {
      socket.write(frame(opcode, data));
    }
  };
  peer.handlers.pong = (payload) => {
    socket.write(frame(0x1, 'pinged ' + payload.toString()));
  };
  peer.handlers.close = (payload) => {
    socket.write(frame(0x8, payload));
    socket.end();
  };
}

// `tls`, when given, is {key, cert}: the server then speaks TLS.
function startServer(tls) {
  const requests = [];
  const answer = (req, res) => res.end('not a socket');
  const server = tls ? https.createServer(tls, answer)
    : http.createServer(answer);
  server.on('upgrade', (req, socket) => {
    requests.push({ path: req.url, headers: req.headers });
    if (req.url === '/auth') {
      socket.end('HTTP/1.1 401 Unauthorized\r\n' +
        'WWW-Authenticate: Basic realm="sockets"\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    const accept = req.url === '/wrong'
      ? acceptOf('something else') : acceptOf(req.headers['sec-websocket-key']);
    const offered = (req.headers['sec-websocket-protocol'] || '')
      .split(',').map((name) => name.trim()).filter(Boolean);
    const chosen = req.url === '/protocol' ? offered[0]
      : req.url === '/bad-protocol' ? 'unoffered' : undefined;
    socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n' +
      `Connection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n` +
      (chosen ? `Sec-WebSocket-Protocol: ${chosen}\r\n` : '') +
      'X-Server: loopback\r\n\r\n');
    const peer = new Peer(socket, {
      message() {}, pong() {}, close() { socket.end(); },
    });
    behave(req.url, socket, peer);
    socket.on('error', () => {});
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, requests }));
  });
}

module.exports = { startServer };
