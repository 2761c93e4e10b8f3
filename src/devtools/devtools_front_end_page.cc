/*
 * Holds the front end's page and its script as text constants. The page loads the script last, and
 * the script wraps each protocol command as JSON inside a dispatchProtocolMessage embedder
 * message. Answers return through DevToolsAPI, whole or in chunks, and reach onMessage, which
 * settles the waiting promise by command id or treats a message without an id as an event. Events
 * keep the workers list current or print to the log. What is typed at the prompt is evaluated
 * without a session id, so it runs in the inspected page; a worker is reached through
 * DevToolsConsole.evaluate with its session id.
 */
#include "src/devtools/devtools_front_end_page.h"

namespace vireo {

// Our own small front end: the client functions the host calls, and one
// console that evaluates in the inspected page or one of its dedicated
// workers (in the child sessions the page's auto-attach gives). Its only way
// out is the embedder binding: the built-in page's messages, connected only
// for this page in the front end's own frame.
const char kDevToolsFrontEndHtml[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Developer Tools</title>
<link rel="stylesheet" href="devtools://theme/colors.css?sets=ui,chrome">
</head>
<body><div id="log"></div><input id="prompt">
<script src="devtools_app.js"></script></body></html>
)HTML";

// The raw literal hands backslashes such as those in the utf8Length pattern to the script
// unchanged. Embedder messages and protocol commands count their ids separately, so acks and
// waiting must not be mixed. A send promise resolves on an error answer too, so callers check
// answer.error. A chunk with a nonzero size starts a new message and the next ones only append;
// size counts UTF-8 bytes, not string length: an "é" adds 2 to pending.bytes though its length is
// 1. Parsing waits until that total reaches size. At the end, loadCompleted goes out before the
// first protocol command.
const char kDevToolsFrontEndScript[] = R"JS((() => {
  'use strict';
  const binding = webui.send;
  let nextEmbedderId = 1;
  const acks = new Map();
  function embed(method, params, callback) {
    const id = nextEmbedderId++;
    if (callback) acks.set(id, callback);
    binding('embedderMessage', [{id, method, params: params || []}]);
  }
  let nextId = 1;
  const waiting = new Map();
  function send(method, params, sessionId) {
    return new Promise((resolve) => {
      const id = nextId++;
      waiting.set(id, resolve);
      const command = {id, method, params: params || {}};
      if (sessionId) command.sessionId = sessionId;
      embed('dispatchProtocolMessage', [JSON.stringify(command)]);
    });
  }
  // The inspected page's dedicated workers: {sessionId, targetInfo}.
  const workers = [];
  const lines = [];
  function print(kind, text) {
    lines.push({kind, text});
    const line = document.createElement('div');
    line.className = kind;
    line.textContent = text;
    document.getElementById('log').appendChild(line);
  }
  function describe(remote) {
    if (!remote) return 'undefined';
    if ('value' in remote) {
      return typeof remote.value === 'string' ? remote.value
                                              : JSON.stringify(remote.value);
    }
    if (remote.unserializableValue) return remote.unserializableValue;
    return remote.description || remote.type;
  }
  function onMessage(message) {
    if (message.id !== undefined) {
      const resolve = waiting.get(message.id);
      waiting.delete(message.id);
      if (resolve) resolve(message);
      return;
    }
    if (message.method === 'Target.attachedToTarget') {
      const {sessionId, targetInfo, waitingForDebugger} = message.params;
      workers.push({sessionId, targetInfo});
      send('Runtime.enable', {}, sessionId);
      if (waitingForDebugger) {
        send('Runtime.runIfWaitingForDebugger', {}, sessionId);
      }
      return;
    }
    if (message.method === 'Target.detachedFromTarget') {
      const at = workers.findIndex(
          (w) => w.sessionId === message.params.sessionId);
      if (at >= 0) workers.splice(at, 1);
      return;
    }
    if (message.method === 'Runtime.consoleAPICalled') {
      print('log', message.params.args.map(describe).join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      const details = message.params.exceptionDetails;
      print('error', details.exception ? describe(details.exception)
                                       : details.text);
    }
  }
  let pending = null;
  function utf8Length(text) {
    if (!/[^\x00-\x7f]/.test(text)) return text.length;
    let bytes = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code < 0x80) bytes += 1;
      else if (code < 0x800) bytes += 2;
      else if (code >= 0xd800 && code < 0xdc00 && i + 1 < text.length &&
               (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        bytes += 4;
        i++;
      } else bytes += 3;
    }
    return bytes;
  }
  window.DevToolsAPI = {
    calls: [],
    inspectedTabId: undefined,
    dispatchMessage(message) {
      this.calls.push('dispatchMessage');
      onMessage(JSON.parse(message));
    },
    dispatchMessageChunk(chunk, size) {
      this.calls.push('dispatchMessageChunk');
      if (Number(size)) pending = {parts: [], size: Number(size), bytes: 0};
      if (!pending) return;
      pending.parts.push(chunk);
      // Each piece is counted once, not the whole text again per piece.
      pending.bytes += utf8Length(chunk);
      if (pending.bytes >= pending.size) {
        const text = pending.parts.join('');
        pending = null;
        onMessage(JSON.parse(text));
      }
    },
    acks: [],
    embedderMessageAck(id, result) {
      this.acks.push(arguments.length > 1 ? [id, result] : [id]);
      const callback = acks.get(id);
      acks.delete(id);
      if (callback) callback(result);
    },
    streams: {},
    // The host's workspace answers, in order.
    received: [],
    streamWrite(id, chunk, encoded) {
      (this.streams[id] = this.streams[id] || []).push([chunk, encoded]);
    },
    setInspectedTabId(id) {
      this.calls.push('setInspectedTabId');
      this.inspectedTabId = id;
    },
    dockSide: undefined,
    setDockSide(side) {
      this.calls.push('setDockSide');
      this.dockSide = side;
    },
    extensions: [],
    addExtensions(list) {
      this.calls.push('addExtensions');
      this.extensions.push(...list);
    },
  };
  async function evaluate(expression, sessionId) {
    const answer = await send('Runtime.evaluate',
                              {expression, returnByValue: true}, sessionId);
    if (answer.error) {
      print('error', answer.error.message);
    } else if (answer.result.exceptionDetails) {
      const details = answer.result.exceptionDetails;
      print('error', details.exception ? describe(details.exception)
                                       : details.text);
    } else {
      print('result', describe(answer.result.result));
    }
    return answer;
  }
  for (const name of ['fileSystemAdded', 'fileSystemRemoved',
                      'fileSystemsLoaded', 'savedURL', 'canceledSaveURL',
                      'appendedToURL', 'indexingTotalWorkCalculated',
                      'indexingWorked', 'indexingDone', 'searchCompleted',
                      'eyeDropperColorPicked']) {
    DevToolsAPI[name] = (...values) => {
      DevToolsAPI.received.push([name, ...values]);
    };
  }
  window.DevToolsConsole = {evaluate, lines, workers};
  // Asks the embedder for a service; resolves with its answer.
  window.DevToolsHost = {
    send(method, params) {
      return new Promise((resolve) => embed(method, params,
                                            (result) => resolve(result)));
    },
  };
  document.getElementById('prompt').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    const expression = event.target.value;
    event.target.value = '';
    print('input', expression);
    evaluate(expression);
  });
  embed('loadCompleted');
  send('Runtime.enable');
  // A worker target's host has no workers of its own and says so.
  send('Target.setAutoAttach',
       {autoAttach: true, waitForDebuggerOnStart: false, flatten: true});
})();
)JS";

}  // namespace vireo
