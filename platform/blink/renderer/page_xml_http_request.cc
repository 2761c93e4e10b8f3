#include "platform/blink/renderer/page_xml_http_request.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/cross_origin_reads.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/cpp/simple_url_loader.h"

namespace blink {
namespace {

// Builds the page's classes over the native `{resolve, start, abort,
// body}`. The load's events function hears `('upload', position, total)`,
// `('response', status, statusText, headers, url)`, `('data', received,
// length)` and `('done', ok)`; only inside the last may `body` be asked
// for the whole body. `data` is the world's text and data helpers (see
// PageData), when it has them.
constexpr char kXhrSource[] = R"((function(native, data) {
  'use strict';
  const EventTargetClass = EventTarget;
  const { addEventListener: listen, removeEventListener: unlisten,
    dispatchEvent: dispatch } = EventTargetClass.prototype;
  const EventClass = Event;
  // The world's own, from its text and data helpers when it has them
  // (which may be made on first use).
  let ProgressEventClass = data ? null : ProgressEvent;
  const DOMExceptionClass = DOMException;
  // A worker has no documents: its responseXML stays null.
  const DOMParserClass = typeof DOMParser === 'function' ? DOMParser : null;
  const setTimer = setTimeout;
  const clearTimer = clearTimeout;
  const now = Date.now;
  const parseJson = JSON.parse;
  const isView = ArrayBuffer.isView;
  const ArrayBufferClass = ArrayBuffer;
  const kToken = {};
  const UNSENT = 0, OPENED = 1, HEADERS_RECEIVED = 2, LOADING = 3, DONE = 4;
  const kTypes = ['', 'arraybuffer', 'blob', 'document', 'json', 'text'];
  const kHttpToken = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
  const kNormalMethods = ['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT'];
  const kForbiddenMethods = ['CONNECT', 'TRACE', 'TRACK'];
  // Progress while loading is told at most this often (ms).
  const kProgressInterval = 50;

  const fail = (name, message) => new DOMExceptionClass(message, name);
  function required(method, count, given) {
    if (given < count) {
      throw new TypeError(`Failed to execute '${method}' on ` +
        `'XMLHttpRequest': ${count} argument${count > 1 ? 's' : ''} ` +
        `required, but only ${given} present.`);
    }
  }
  function utf8Length(text) {
    let length = 0;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c < 0x80) {
        length += 1;
      } else if (c < 0x800) {
        length += 2;
      } else if ((c & 0xfc00) === 0xd800 && i + 1 < text.length &&
          (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        length += 4;
        i++;
      } else {
        length += 3;
      }
    }
    return length;
  }
  const stripBom = (text) => (text.charCodeAt(0) === 0xfeff
    ? text.slice(1) : text);
  const essence = (type) => String(type).split(';')[0].trim().toLowerCase();
  const isXml = (mime) => mime === 'text/xml' || mime === 'application/xml' ||
    mime.endsWith('+xml');

  // What `send` sends of `body`, and the Content-Type it brings: null
  // for a body whose bytes come later (see dataBodyOf).
  function bodyOf(body) {
    if (typeof body === 'string') return [body, 'text/plain;charset=UTF-8'];
    if (body instanceof ArrayBufferClass || isView(body)) return [body, null];
    if (typeof URLSearchParams === 'function' &&
        body instanceof URLSearchParams) {
      return [String(body), 'application/x-www-form-urlencoded;charset=UTF-8'];
    }
    return data ? null : [String(body), 'text/plain;charset=UTF-8'];
  }
  // A promise of `[bytes, type]` of a Blob, File, FormData (multipart)
  // or any other body, as the world's fetch would send it. The body is
  // taken as it is now: a change after `send` is not sent.
  function dataBodyOf(body) {
    return data.extractBody(body).then(
      ({ bytes, type }) => [bytes, type || null]);
  }
  // A 'blob' response: the world's own Blob.
  function blobOf(bytes, type) {
    return data ? data.makeBlob(bytes, type) : null;
  }

  function setHandler(target, handlers, name, value) {
    const type = name.slice(2);
    const old = handlers.get(name);
    if (old) unlisten.call(target, type, old);
    if (typeof value === 'function') {
      handlers.set(name, value);
      listen.call(target, type, value);
    } else {
      handlers.delete(name);
    }
  }

  class XMLHttpRequestEventTarget extends EventTargetClass {
    #handlers = new Map();
    constructor(token) {
      if (token !== kToken) throw new TypeError('Illegal constructor');
      super();
    }
    static {
      for (const name of ['onloadstart', 'onprogress', 'onabort', 'onerror',
        'onload', 'ontimeout', 'onloadend']) {
        Object.defineProperty(XMLHttpRequestEventTarget.prototype, name, {
          get() { return this.#handlers.get(name) ?? null; },
          set(value) { setHandler(this, this.#handlers, name, value); },
          configurable: true,
          enumerable: true,
        });
      }
    }
  }

  class XMLHttpRequestUpload extends XMLHttpRequestEventTarget {
    constructor(token) { super(token); }
  }

  class XMLHttpRequest extends XMLHttpRequestEventTarget {
    #handlers = new Map();
    #state = UNSENT;
    #sending = false;
    // Moves on with each open, abort and send: events of an older load
    // are dropped.
    #generation = 0;
    #method = 'GET';
    #url = '';
    #headers = [];
    #timeout = 0;
    #credentials = false;
    #upload;
    #uploadDone = true;
    #uploadLength = 0;
    #type = '';
    #override = null;
    #id = 0;
    #timer = 0;
    #started = 0;
    #lastProgress = 0;
    // {status, statusText, headers, url} from the headers on; null before
    // and after a failure.
    #response = null;
    #received = 0;
    #length = 0;
    #text = null;
    #bytes = null;
    #value = null;
    #valueMade = false;
    #document = null;
    #documentMade = false;

    constructor() {
      super(kToken);
      this.#upload = new XMLHttpRequestUpload(kToken);
    }

    get readyState() { return this.#state; }
    get timeout() { return this.#timeout; }
    set timeout(value) {
      this.#timeout = Number(value) >>> 0;
      if (this.#sending) this.#arm();
    }
    get withCredentials() { return this.#credentials; }
    set withCredentials(value) {
      if ((this.#state !== UNSENT && this.#state !== OPENED) || this.#sending) {
        throw fail('InvalidStateError', "Failed to set the 'withCredentials' " +
          "property on 'XMLHttpRequest': The value may only be set if the " +
          "object's state is UNSENT or OPENED.");
      }
      this.#credentials = !!value;
    }
    get upload() { return this.#upload; }
    get responseType() { return this.#type; }
    set responseType(value) {
      value = String(value);
      if (!kTypes.includes(value)) return;
      if (this.#state === LOADING || this.#state === DONE) {
        throw fail('InvalidStateError', "Failed to set the 'responseType' " +
          "property on 'XMLHttpRequest': The response type cannot be set if " +
          "the object's state is LOADING or DONE.");
      }
      this.#type = value;
    }
    get status() { return this.#response ? this.#response.status : 0; }
    get statusText() {
      return this.#response ? this.#response.statusText : '';
    }
    get responseURL() { return this.#response ? this.#response.url : ''; }

    open(method, url, async, username, password) {
      required('open', 2, arguments.length);
      method = String(method);
      url = String(url);
      if (!kHttpToken.test(method)) {
        throw fail('SyntaxError', "Failed to execute 'open' on " +
          `'XMLHttpRequest': '${method}' is not a valid HTTP method.`);
      }
      const upper = method.toUpperCase();
      if (kForbiddenMethods.includes(upper)) {
        throw fail('SecurityError', "Failed to execute 'open' on " +
          `'XMLHttpRequest': '${method}' HTTP method is unsupported.`);
      }
      if (kNormalMethods.includes(upper)) method = upper;
      const resolved = native.resolve(url);
      if (resolved === null) {
        throw fail('SyntaxError', "Failed to execute 'open' on " +
          `'XMLHttpRequest': Invalid URL`);
      }
      if (arguments.length > 2 && !async) {
        throw fail('InvalidAccessError', "Failed to execute 'open' on " +
          "'XMLHttpRequest': Synchronous requests are not supported in " +
          'this page.');
      }
      this.#stop();
      this.#sending = false;
      this.#method = method;
      this.#url = resolved;
      this.#headers = [];
      this.#clearResponse();
      if (this.#state !== OPENED) {
        this.#state = OPENED;
        this.#change();
      }
    }

    setRequestHeader(name, value) {
      required('setRequestHeader', 2, arguments.length);
      if (this.#state !== OPENED || this.#sending) {
        throw fail('InvalidStateError', "Failed to execute " +
          "'setRequestHeader' on 'XMLHttpRequest': The object's state must " +
          'be OPENED.');
      }
      name = String(name);
      value = String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '');
      if (!kHttpToken.test(name)) {
        throw fail('SyntaxError', "Failed to execute 'setRequestHeader' on " +
          `'XMLHttpRequest': '${name}' is not a valid HTTP header field name.`);
      }
      if (/[\0\r\n]/.test(value)) {
        throw fail('SyntaxError', "Failed to execute 'setRequestHeader' on " +
          `'XMLHttpRequest': '${value}' is not a valid HTTP header field ` +
          'value.');
      }
      const lower = name.toLowerCase();
      const entry = this.#headers.find(([key]) => key.toLowerCase() === lower);
      if (entry) {
        entry[1] = `${entry[1]}, ${value}`;
      } else {
        this.#headers.push([name, value]);
      }
    }

    send(body = null) {
      if (this.#state !== OPENED || this.#sending) {
        throw fail('InvalidStateError', "Failed to execute 'send' on " +
          "'XMLHttpRequest': The object's state must be OPENED.");
      }
      if (this.#method === 'GET' || this.#method === 'HEAD') body = null;
      let direct = [null, null];
      let later = null;
      if (body !== null && body !== undefined) {
        direct = bodyOf(body);
        if (!direct) later = dataBodyOf(body);
      }
      this.#sending = true;
      const generation = ++this.#generation;
      this.#started = now();
      // The upload is told of once its bytes are known.
      this.#uploadDone = later !== null || direct[0] === null;
      if (!later) {
        this.#progress(this, 'loadstart', 0, 0);
        this.#begin(generation, direct[0], direct[1]);
        return;
      }
      this.#arm();
      this.#progress(this, 'loadstart', 0, 0);
      later.then(([bytes, type]) => this.#begin(generation, bytes, type),
        () => {
          if (generation !== this.#generation || !this.#sending) return;
          this.#stop();
          this.#requestError('error');
        });
    }

    // Sends the request once its body is known.
    #begin(generation, payload, type) {
      if (generation !== this.#generation || this.#state !== OPENED ||
          !this.#sending) {
        return;
      }
      if (type !== null && !this.#headers.some(
        ([key]) => key.toLowerCase() === 'content-type')) {
        this.#headers.push(['Content-Type', type]);
      }
      this.#uploadDone = payload === null;
      this.#uploadLength = payload === null ? 0 : typeof payload === 'string'
        ? utf8Length(payload) : payload.byteLength;
      if (!this.#uploadDone) {
        this.#progress(this.#upload, 'loadstart', 0, this.#uploadLength);
      }
      if (generation !== this.#generation || this.#state !== OPENED ||
          !this.#sending) {
        return;
      }
      this.#lastProgress = 0;
      this.#id = native.start(this.#url, this.#method,
        this.#headers.map(([key, value]) => [key, value]), payload,
        (kind, a, b, c, d) => {
          if (generation === this.#generation) this.#on(kind, a, b, c, d);
        }, this.#credentials);
      this.#arm();
    }

    abort() {
      this.#stop();
      if ((this.#state === OPENED && this.#sending) ||
          this.#state === HEADERS_RECEIVED || this.#state === LOADING) {
        this.#requestError('abort');
      }
      if (this.#state === DONE) {
        this.#state = UNSENT;
        this.#clearResponse();
      }
    }

    getResponseHeader(name) {
      required('getResponseHeader', 1, arguments.length);
      if (!this.#response) return null;
      const lower = String(name).toLowerCase();
      if (lower === 'set-cookie' || lower === 'set-cookie2') return null;
      const values = this.#response.headers
        .filter(([key]) => key.toLowerCase() === lower)
        .map(([, value]) => value);
      return values.length ? values.join(', ') : null;
    }

    getAllResponseHeaders() {
      if (!this.#response) return '';
      const combined = new Map();
      for (const [key, value] of this.#response.headers) {
        const lower = key.toLowerCase();
        if (lower === 'set-cookie' || lower === 'set-cookie2') continue;
        combined.set(lower, combined.has(lower)
          ? `${combined.get(lower)}, ${value}` : value);
      }
      return [...combined]
        .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
        .map(([key, value]) => `${key}: ${value}\r\n`).join('');
    }

    overrideMimeType(mime) {
      required('overrideMimeType', 1, arguments.length);
      if (this.#state === LOADING || this.#state === DONE) {
        throw fail('InvalidStateError', "Failed to execute " +
          "'overrideMimeType' on 'XMLHttpRequest': MimeType cannot be " +
          'overridden when the state is LOADING or DONE.');
      }
      this.#override = essence(mime) || 'application/octet-stream';
    }

    get responseText() {
      if (this.#type !== '' && this.#type !== 'text') {
        throw fail('InvalidStateError', "Failed to read the 'responseText' " +
          "property from 'XMLHttpRequest': The value is only accessible if " +
          `the object's 'responseType' is '' or 'text' (was '${this.#type}').`);
      }
      return this.#textSoFar();
    }

    get response() {
      if (this.#type === '' || this.#type === 'text') return this.#textSoFar();
      if (this.#state !== DONE || !this.#response) return null;
      if (!this.#valueMade) {
        this.#value = this.#makeValue();
        this.#valueMade = true;
      }
      return this.#value;
    }

    get responseXML() {
      if (this.#type !== '' && this.#type !== 'document') {
        throw fail('InvalidStateError', "Failed to read the 'responseXML' " +
          "property from 'XMLHttpRequest': The value is only accessible if " +
          "the object's 'responseType' is '' or 'document' (was " +
          `'${this.#type}').`);
      }
      if (this.#state !== DONE || !this.#response) return null;
      if (this.#type === 'document') return this.response;
      if (!this.#documentMade) {
        this.#document = this.#parse(false);
        this.#documentMade = true;
      }
      return this.#document;
    }

    #textSoFar() {
      if ((this.#state !== LOADING && this.#state !== DONE) ||
          !this.#response) {
        return '';
      }
      if (this.#text !== null) return this.#text;
      return this.#id ? stripBom(native.body(this.#id, false)) : '';
    }

    #makeValue() {
      switch (this.#type) {
        case 'arraybuffer':
          return this.#bytes;
        case 'blob':
          return blobOf(this.#bytes, this.#mime());
        case 'json':
          try {
            return parseJson(this.#text);
          } catch {
            return null;
          }
        case 'document':
          return this.#parse(true);
        default:
          return null;
      }
    }

    // The response's final MIME type.
    #mime() {
      if (this.#override) return this.#override;
      const type = this.getResponseHeader('Content-Type');
      return (type && essence(type)) || 'text/xml';
    }

    // The body as a document: HTML only when asked for as one.
    #parse(html) {
      const mime = this.#mime();
      const kind = html && mime === 'text/html' ? 'text/html'
        : isXml(mime) ? 'text/xml' : null;
      if (kind === null) return null;
      try {
        return new DOMParserClass().parseFromString(this.#text ?? '', kind);
      } catch {
        return null;
      }
    }

    get onreadystatechange() {
      return this.#handlers.get('onreadystatechange') ?? null;
    }
    set onreadystatechange(value) {
      setHandler(this, this.#handlers, 'onreadystatechange', value);
    }

    #change() { dispatch.call(this, new EventClass('readystatechange')); }

    #progress(target, type, loaded, total) {
      ProgressEventClass ??= data.progressEventClass();
      dispatch.call(target, new ProgressEventClass(type,
        { lengthComputable: total !== 0, loaded, total }));
    }

    #clearResponse() {
      this.#response = null;
      this.#received = 0;
      this.#length = 0;
      this.#text = null;
      this.#bytes = null;
      this.#value = null;
      this.#valueMade = false;
      this.#document = null;
      this.#documentMade = false;
    }

    #stop() {
      this.#generation++;
      if (this.#id) {
        native.abort(this.#id);
        this.#id = 0;
      }
      if (this.#timer) {
        clearTimer(this.#timer);
        this.#timer = 0;
      }
    }

    // Times the load out `timeout` ms after it was sent.
    #arm() {
      if (this.#timer) {
        clearTimer(this.#timer);
        this.#timer = 0;
      }
      if (!this.#sending || this.#timeout === 0) return;
      const generation = this.#generation;
      const left = Math.max(0, this.#started + this.#timeout - now());
      this.#timer = setTimer(() => {
        this.#timer = 0;
        if (generation !== this.#generation || !this.#sending) return;
        this.#stop();
        this.#requestError('timeout');
      }, left);
    }

    #on(kind, a, b, c, d) {
      if (kind === 'upload') {
        if (!this.#uploadDone) this.#progress(this.#upload, 'progress', a, b);
      } else if (kind === 'response') {
        this.#onResponse(a, b, c, d);
      } else if (kind === 'data') {
        this.#onData(a, b);
      } else if (kind === 'done') {
        this.#onDone(a);
      }
    }

    #finishUpload() {
      if (this.#uploadDone) return;
      this.#uploadDone = true;
      const length = this.#uploadLength;
      this.#progress(this.#upload, 'progress', length, length);
      this.#progress(this.#upload, 'load', length, length);
      this.#progress(this.#upload, 'loadend', length, length);
    }

    #onResponse(status, statusText, headers, url) {
      const generation = this.#generation;
      this.#finishUpload();
      if (generation !== this.#generation) return;
      this.#response = { status, statusText, headers, url };
      this.#state = HEADERS_RECEIVED;
      this.#change();
    }

    #onData(received, length) {
      this.#received = received;
      this.#length = length;
      const time = now();
      if (time - this.#lastProgress < kProgressInterval) return;
      this.#lastProgress = time;
      const generation = this.#generation;
      if (this.#state === HEADERS_RECEIVED) this.#state = LOADING;
      this.#change();
      if (generation !== this.#generation) return;
      this.#progress(this, 'progress', received, length);
    }

    #onDone(ok) {
      const id = this.#id;
      this.#id = 0;
      if (this.#timer) {
        clearTimer(this.#timer);
        this.#timer = 0;
      }
      if (!ok || !this.#response) {
        this.#requestError('error');
        return;
      }
      if (this.#type === 'arraybuffer' || this.#type === 'blob') {
        this.#bytes = native.body(id, true);
      } else {
        this.#text = stripBom(native.body(id, false));
      }
      const generation = this.#generation;
      const [received, length] = [this.#received, this.#length];
      this.#progress(this, 'progress', received, length);
      if (generation !== this.#generation) return;
      this.#state = DONE;
      this.#sending = false;
      this.#change();
      if (generation !== this.#generation || this.#state !== DONE) return;
      this.#progress(this, 'load', received, length);
      this.#progress(this, 'loadend', received, length);
    }

    #requestError(type) {
      this.#state = DONE;
      this.#sending = false;
      this.#clearResponse();
      this.#change();
      if (!this.#uploadDone) {
        this.#uploadDone = true;
        this.#progress(this.#upload, type, 0, 0);
        this.#progress(this.#upload, 'loadend', 0, 0);
      }
      this.#progress(this, type, 0, 0);
      this.#progress(this, 'loadend', 0, 0);
    }
  }
  const states = { UNSENT, OPENED, HEADERS_RECEIVED, LOADING, DONE };
  for (const [name, value] of Object.entries(states)) {
    for (const target of [XMLHttpRequest, XMLHttpRequest.prototype]) {
      Object.defineProperty(target, name, { value, enumerable: true });
    }
  }
  for (const Class of [XMLHttpRequestEventTarget, XMLHttpRequestUpload,
    XMLHttpRequest]) {
    Object.defineProperty(Class.prototype, Symbol.toStringTag,
      { value: Class.name, configurable: true });
  }
  return { XMLHttpRequest, XMLHttpRequestEventTarget, XMLHttpRequestUpload };
}))";

constexpr const char* kForbiddenRequestHeaders[] = {
    "accept-charset",
    "accept-encoding",
    "access-control-request-headers",
    "access-control-request-method",
    "connection",
    "content-length",
    "cookie",
    "cookie2",
    "date",
    "dnt",
    "expect",
    "host",
    "keep-alive",
    "origin",
    "referer",
    "set-cookie",
    "te",
    "trailer",
    "transfer-encoding",
    "upgrade",
    "via"};

constexpr const char* kMethodOverrideHeaders[] = {
    "x-http-method", "x-http-method-override", "x-method-override"};

bool IsForbiddenMethod(std::string_view method) {
  for (const char* forbidden : {"CONNECT", "TRACE", "TRACK"}) {
    if (base::EqualsCaseInsensitiveASCII(method, forbidden)) {
      return true;
    }
  }
  return false;
}

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The bytes of an ArrayBuffer or a view on one.
bool BytesOf(v8::Local<v8::Value> value, std::string* out) {
  if (value->IsArrayBuffer()) {
    std::shared_ptr<v8::BackingStore> store =
        value.As<v8::ArrayBuffer>()->GetBackingStore();
    out->assign(static_cast<const char*>(store->Data()), store->ByteLength());
    return true;
  }
  if (value->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
    out->resize(view->ByteLength());
    view->CopyContents(out->data(), out->size());
    return true;
  }
  return false;
}

// Sets the `[name, value]` pairs of `lines` a page may set.
void AddRequestHeaders(v8::Local<v8::Context> context,
                       v8::Local<v8::Value> lines,
                       net::HttpRequestHeaders* headers) {
  if (!lines->IsArray()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> list = lines.As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> line;
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> value;
    if (!list->Get(context, i).ToLocal(&line) || !line->IsArray() ||
        !line.As<v8::Array>()->Get(context, 0).ToLocal(&name) ||
        !line.As<v8::Array>()->Get(context, 1).ToLocal(&value)) {
      continue;
    }
    const std::string header = Utf8Of(isolate, name);
    const std::string text = Utf8Of(isolate, value);
    if (net::HttpUtil::IsToken(header) &&
        net::HttpUtil::IsValidHeaderValue(text) &&
        PageXmlHttpRequest::IsAllowedRequestHeader(header, text)) {
      headers->SetHeader(header, text);
    }
  }
}

// The body's length as the head says it; 0 when it does not.
int64_t ContentLengthOf(const network::mojom::URLResponseHead* head) {
  if (!head) {
    return 0;
  }
  if (head->content_length >= 0) {
    return head->content_length;
  }
  std::string value;
  int64_t length = 0;
  if (!head->headers ||
      !head->headers->GetNormalizedHeader("Content-Length", &value) ||
      !base::StringToInt64(value, &length) || length < 0) {
    return 0;
  }
  return length;
}

}  // namespace

const char* const kXmlHttpRequestClassSource = kXhrSource;

class PageXmlHttpRequest::Load : public network::SimpleURLLoaderStreamConsumer {
 public:
  Load(PageXmlHttpRequest* owner, int id) : owner_(owner), id_(id) {}

  std::unique_ptr<network::SimpleURLLoader> loader;
  v8::Global<v8::Context> context;
  v8::Global<v8::Function> events;
  std::string body;

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data,
                      base::OnceClosure resume) override {
    body.append(data);
    // The page may end the load (and this) while it hears of the piece.
    if (owner_->OnData(id_, body.size())) {
      std::move(resume).Run();
    }
  }
  void OnComplete(bool success) override { owner_->OnComplete(id_, success); }
  void OnRetry(base::OnceClosure /*start_retry*/) override {}

 private:
  PageXmlHttpRequest* const owner_;  // Owns this.
  const int id_;
};

PageXmlHttpRequest::PageXmlHttpRequest(WebLocalFrame* frame) : frame_(frame) {}

PageXmlHttpRequest::~PageXmlHttpRequest() = default;

void PageXmlHttpRequest::Reset() {
  weak_factory_.InvalidateWeakPtrs();
  loads_.clear();
}

// static
bool PageXmlHttpRequest::IsAllowedRequestHeader(const std::string& name,
                                                const std::string& value) {
  const std::string lower = base::ToLowerASCII(name);
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) {
    return false;
  }
  for (const char* forbidden : kForbiddenRequestHeaders) {
    if (lower == forbidden) {
      return false;
    }
  }
  for (const char* override_header : kMethodOverrideHeaders) {
    if (lower != override_header) {
      continue;
    }
    for (std::string_view rest = value; !rest.empty();) {
      const size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
        item.remove_prefix(1);
      }
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
        item.remove_suffix(1);
      }
      if (IsForbiddenMethod(item)) {
        return false;
      }
      rest = comma == std::string_view::npos ? std::string_view()
                                             : rest.substr(comma + 1);
    }
  }
  return true;
}

namespace {

void InstallWaitingXhr(v8::Local<v8::Context> context,
                       v8::Local<v8::Value> data) {
  // A world whose document went makes none.
  if (DomWorld::From(context) && data->IsExternal()) {
    static_cast<PageXmlHttpRequest*>(data.As<v8::External>()->Value())
        ->Install(context);
  }
}

constexpr FirstReadGroup kXhrGroup = {"vireo-xhr-waiting", &InstallWaitingXhr};

}  // namespace

void PageXmlHttpRequest::Install(v8::Local<v8::Context> context,
                                 InstallTime time) {
  if (time == InstallTime::kOnFirstRead) {
    constexpr FirstReadName kNames[] = {{"XMLHttpRequest"},
                                        {"XMLHttpRequestEventTarget"},
                                        {"XMLHttpRequestUpload"}};
    InstallOnFirstRead(context, kXhrGroup, kNames,
                       v8::External::New(context->GetIsolate(), this));
    return;
  }
  const NativeMethod methods[] = {{"resolve", &PageXmlHttpRequest::Resolve},
                                  {"start", &PageXmlHttpRequest::Start},
                                  {"abort", &PageXmlHttpRequest::Abort},
                                  {"body", &PageXmlHttpRequest::Body}};
  InstallClasses(context, this, methods);
}

// static
void PageXmlHttpRequest::InstallClasses(v8::Local<v8::Context> context,
                                        void* self,
                                        std::span<const NativeMethod> methods) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> made;
  if (!MakePageScriptClass(context, self, methods, kXhrSource).ToLocal(&made) ||
      !made->IsObject()) {
    return;
  }
  for (const char* name : {"XMLHttpRequest", "XMLHttpRequestEventTarget",
                           "XMLHttpRequestUpload"}) {
    v8::Local<v8::Value> value;
    if (made.As<v8::Object>()
            ->Get(context, V8Text(isolate, name))
            .ToLocal(&value)) {
      context->Global()
          ->DefineOwnProperty(context, V8Text(isolate, name), value,
                              v8::DontEnum)
          .FromMaybe(false);
    }
  }
}

// static
PageXmlHttpRequest* PageXmlHttpRequest::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PageXmlHttpRequest*>(
      info.Data().As<v8::External>()->Value());
}

PageXmlHttpRequest::Load* PageXmlHttpRequest::Find(int id) {
  auto found = loads_.find(id);
  return found == loads_.end() ? nullptr : found->second.get();
}

// static
void PageXmlHttpRequest::Resolve(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageXmlHttpRequest* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  PageDocument* document = self->frame_->document();
  const GURL url =
      document && info.Length() > 0
          ? ResolvePageUrl(document->base_url(), Utf8Of(isolate, info[0]))
          : GURL();
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(V8Text(isolate, url.spec()));
}

// static
void PageXmlHttpRequest::Start(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageXmlHttpRequest* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 5 || !info[4]->IsFunction()) {
    return;
  }
  const int id = self->next_id_++;
  auto load = std::make_unique<Load>(self, id);
  load->context.Reset(isolate, context);
  load->events.Reset(isolate, info[4].As<v8::Function>());
  Load* raw = load.get();
  self->loads_[id] = std::move(load);
  info.GetReturnValue().Set(id);

  PageDocument* document = self->frame_->document();
  const GURL url = document ? GURL(Utf8Of(isolate, info[0])) : GURL();
  const std::string method = Utf8Of(isolate, info[1]);
  network::mojom::URLLoaderFactory* factory =
      self->frame_->subresource_loader_factories();
  // A load that cannot start fails as a network error does: later.
  if (!url.is_valid() || !SchemeAllowsFetch(url.scheme()) || !factory ||
      !net::HttpUtil::IsToken(method) || IsForbiddenMethod(method)) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&PageXmlHttpRequest::OnComplete,
                                  self->weak_factory_.GetWeakPtr(), id,
                                  /*success=*/false));
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = url;
  request->method = method;
  self->frame_->SetRequestReferrer(request.get());
  request->request_initiator = self->frame_->DocumentOriginText();
  // Another origin answers only as its CORS headers allow; cookies go to
  // it only with `withCredentials`.
  request->mode = network::kRequestModeCors;
  request->credentials_mode = info.Length() > 5 && info[5]->IsTrue()
                                  ? network::kCredentialsModeInclude
                                  : network::kCredentialsModeSameOrigin;
  AddRequestHeaders(context, info[2], &request->headers);
  std::string body;
  const bool has_body = info[3]->IsString()
                            ? (body = Utf8Of(isolate, info[3]), true)
                            : BytesOf(info[3], &body);
  if (has_body) {
    auto upload = base::MakeRefCounted<network::ResourceRequestBody>();
    upload->AppendBytes(std::vector<uint8_t>(body.begin(), body.end()));
    request->request_body = std::move(upload);
  }
  raw->loader = network::SimpleURLLoader::Create(std::move(request), 0);
  // Any status is a response; only a failed load is an error.
  raw->loader->SetAllowHttpErrorResults(true);
  raw->loader->SetOnResponseStartedCallback(
      base::BindOnce(&PageXmlHttpRequest::OnResponseStarted,
                     self->weak_factory_.GetWeakPtr(), id));
  if (has_body) {
    raw->loader->SetOnUploadProgressCallback(
        base::BindRepeating(&PageXmlHttpRequest::OnUploadProgress,
                            self->weak_factory_.GetWeakPtr(), id));
  }
  raw->loader->DownloadAsStream(factory, raw);
}

// static
void PageXmlHttpRequest::Abort(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageXmlHttpRequest* self = From(info);
  // Also from inside one of the load's own events: the loader and its
  // consumer touch nothing of theirs after telling the page.
  if (info.Length() > 0 && info[0]->IsInt32()) {
    self->loads_.erase(info[0].As<v8::Int32>()->Value());
  }
}

// static
void PageXmlHttpRequest::Body(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageXmlHttpRequest* self = From(info);
  Load* load = info.Length() > 0 && info[0]->IsInt32()
                   ? self->Find(info[0].As<v8::Int32>()->Value())
                   : nullptr;
  const std::string empty;
  SetXmlHttpRequestBody(info, load ? load->body : empty,
                        info.Length() > 1 && info[1]->IsTrue());
}

void SetXmlHttpRequestBody(const v8::FunctionCallbackInfo<v8::Value>& info,
                           const std::string& body,
                           bool as_bytes) {
  v8::Isolate* isolate = info.GetIsolate();
  if (as_bytes) {
    v8::Local<v8::ArrayBuffer> bytes =
        v8::ArrayBuffer::New(isolate, body.size());
    if (!body.empty()) {
      std::memcpy(bytes->GetBackingStore()->Data(), body.data(), body.size());
    }
    info.GetReturnValue().Set(bytes);
    return;
  }
  v8::Local<v8::String> text;
  if (!v8::String::NewFromUtf8(isolate, body.data(), v8::NewStringType::kNormal,
                               static_cast<int>(body.size()))
           .ToLocal(&text)) {
    // Past the longest string the engine makes.
    isolate->ThrowException(
        v8::Exception::RangeError(V8Text(isolate, "Response is too large")));
    return;
  }
  info.GetReturnValue().Set(text);
}

void PageXmlHttpRequest::OnResponseStarted(
    int id,
    const GURL& final_url,
    const network::mojom::URLResponseHead& head) {
  if (!Find(id)) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  int status = 200;
  std::string status_text = "OK";
  // A head without a status line (a file's, say) answers like a 200.
  if (head.headers && head.headers->response_code() > 0) {
    status = head.headers->response_code();
    status_text = head.headers->GetStatusText();
  }
  std::vector<v8::Local<v8::Value>> lines;
  bool has_type = false;
  if (head.headers) {
    size_t iter = 0;
    std::string name;
    std::string value;
    while (head.headers->EnumerateHeaderLines(&iter, &name, &value)) {
      if (!IsReadableResponseHeader(head, name)) {
        continue;
      }
      has_type =
          has_type || base::EqualsCaseInsensitiveASCII(name, "content-type");
      v8::Local<v8::Value> pair[] = {V8Text(isolate, name),
                                     V8Text(isolate, value)};
      lines.push_back(v8::Array::New(isolate, pair, 2));
    }
  }
  // A response of no HTTP head still says what it holds.
  if (!has_type && !head.mime_type.empty()) {
    std::string type = head.mime_type;
    if (!head.charset.empty()) {
      type += ";charset=" + head.charset;
    }
    v8::Local<v8::Value> pair[] = {V8Text(isolate, "Content-Type"),
                                   V8Text(isolate, type)};
    lines.push_back(v8::Array::New(isolate, pair, 2));
  }
  v8::Local<v8::Value> argv[] = {
      V8Text(isolate, "response"), v8::Integer::New(isolate, status),
      V8Text(isolate, status_text),
      v8::Array::New(isolate, lines.data(), lines.size()),
      V8Text(isolate, final_url.GetWithoutRef().spec())};
  Emit(id, 5, argv);
}

void PageXmlHttpRequest::OnUploadProgress(int id,
                                          uint64_t position,
                                          uint64_t total) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> argv[] = {
      V8Text(isolate, "upload"),
      v8::Number::New(isolate, static_cast<double>(position)),
      v8::Number::New(isolate, static_cast<double>(total))};
  Emit(id, 3, argv);
}

bool PageXmlHttpRequest::OnData(int id, uint64_t received) {
  Load* load = Find(id);
  if (!load) {
    return false;
  }
  const int64_t length = ContentLengthOf(load->loader->ResponseInfo());
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> argv[] = {
      V8Text(isolate, "data"),
      v8::Number::New(isolate, static_cast<double>(received)),
      v8::Number::New(isolate, static_cast<double>(length))};
  return Emit(id, 3, argv);
}

void PageXmlHttpRequest::OnComplete(int id, bool success) {
  Load* load = Find(id);
  if (!load) {
    return;
  }
  if (load->loader && load->loader->ResponseInfo()) {
    ReportResourceTiming(frame_, "xmlhttprequest", *load->loader);
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> argv[] = {V8Text(isolate, "done"),
                                 v8::Boolean::New(isolate, success)};
  if (Emit(id, 2, argv)) {
    loads_.erase(id);
  }
}

bool PageXmlHttpRequest::Emit(int id, int argc, v8::Local<v8::Value>* argv) {
  Load* load = Find(id);
  if (!load) {
    return false;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::Local<v8::Context> context = load->context.Get(isolate);
  v8::Local<v8::Function> events = load->events.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  base::WeakPtr<PageXmlHttpRequest> alive = weak_factory_.GetWeakPtr();
  events->Call(context, v8::Undefined(isolate), argc, argv)
      .FromMaybe(v8::Local<v8::Value>());
  return alive && Find(id);
}

}  // namespace blink
