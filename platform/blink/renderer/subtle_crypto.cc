/*
 * Puts Web Crypto into a secure world: a script held here as text builds the SubtleCrypto and
 * CryptoKey classes, and the C++ below runs it once and hangs the results on the global and on the
 * Crypto prototype. The script checks arguments, algorithm names and key usages, then hands bytes
 * and key handles to the natives, which do the cryptography. Its methods run their work
 * synchronously inside a promise, so a thrown error becomes a rejection. What they share is the
 * keys' state: private fields stamped on each key and a WeakMap from key to native handle. The
 * world's crypto object must exist before installation.
 */
#include "platform/blink/renderer/subtle_crypto.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <vector>

#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/subtle_crypto_natives.h"

namespace blink {
namespace {

// Runs once in each secure world, as a function of the natives; answers
// { SubtleCrypto, CryptoKey, subtle }. Key handles stay in the CryptoKeys'
// private fields.
constexpr char kSubtleSource[] = R"((function(native) {
  'use strict';
  const global = globalThis;
  const domException = (message, name) =>
    new global.DOMException(message, name);
  const notSupported = (message = 'Algorithm: Unrecognized name') =>
    domException(message, 'NotSupportedError');
  const dataError = (message = 'The key data is not valid.') =>
    domException(message, 'DataError');
  const accessError = (message) => domException(message, 'InvalidAccessError');
  const operationError = (message = 'The operation failed.') =>
    domException(message, 'OperationError');
  const syntaxError = (message) => domException(message, 'SyntaxError');
  const typeError = (message) => new TypeError(message);

  const isBufferSource = (value) =>
    value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const bytesOf = (value, what) => {
    if (!isBufferSource(value)) {
      throw typeError(`${what} is not of type '(ArrayBuffer or ArrayBufferView)'.`);
    }
    const view = value instanceof ArrayBuffer ? new Uint8Array(value)
      : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    return view.slice();
  };
  const checked = (value) => {
    if (value === null || value === undefined) throw operationError();
    return value;
  };

  // ---- base64url

  const kAlphabet =
    'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  function toBase64Url(buffer) {
    const bytes = new Uint8Array(buffer);
    let out = '';
    for (let i = 0; i < bytes.length; i += 3) {
      const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) |
        (bytes[i + 2] ?? 0);
      out += kAlphabet[(n >> 18) & 63] + kAlphabet[(n >> 12) & 63];
      if (i + 1 < bytes.length) out += kAlphabet[(n >> 6) & 63];
      if (i + 2 < bytes.length) out += kAlphabet[n & 63];
    }
    return out;
  }
  function fromBase64Url(text, member) {
    if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*$/.test(text) ||
        text.length % 4 === 1) {
      throw dataError(`The JWK "${member}" member is not valid base64url.`);
    }
    const out = new Uint8Array(Math.floor(text.length * 3 / 4));
    let bits = 0; let value = 0; let at = 0;
    for (const char of text) {
      value = (value << 6) | kAlphabet.indexOf(char);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out[at++] = (value >> bits) & 255;
      }
    }
    return out;
  }

  // ---- Algorithms

  const kHashes = ['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512'];
  const kCurves = ['P-256', 'P-384', 'P-521'];
  const kAes = ['AES-GCM', 'AES-CBC', 'AES-CTR'];
  const kRsaSign = ['RSASSA-PKCS1-v1_5', 'RSA-PSS'];
  const kRsa = [...kRsaSign, 'RSA-OAEP'];
  const kAll = ['HMAC', ...kAes, 'ECDSA', 'ECDH', ...kRsa, 'PBKDF2', 'HKDF'];
  const kOperations = {
    digest: kHashes,
    generateKey: ['HMAC', ...kAes, 'ECDSA', 'ECDH', ...kRsa],
    importKey: kAll,
    sign: ['HMAC', 'ECDSA', ...kRsaSign],
    verify: ['HMAC', 'ECDSA', ...kRsaSign],
    encrypt: [...kAes, 'RSA-OAEP'],
    decrypt: [...kAes, 'RSA-OAEP'],
    deriveBits: ['ECDH', 'PBKDF2', 'HKDF'],
    get: ['HMAC', ...kAes],
  };
  // Usages a key of each kind may have: [secret or private, public].
  const kUsages = {
    HMAC: [['sign', 'verify']],
    'AES-GCM': [['encrypt', 'decrypt', 'wrapKey', 'unwrapKey']],
    ECDSA: [['sign'], ['verify']],
    ECDH: [['deriveKey', 'deriveBits'], []],
    'RSASSA-PKCS1-v1_5': [['sign'], ['verify']],
    'RSA-PSS': [['sign'], ['verify']],
    'RSA-OAEP': [['decrypt', 'unwrapKey'], ['encrypt', 'wrapKey']],
    PBKDF2: [['deriveKey', 'deriveBits']],
    HKDF: [['deriveKey', 'deriveBits']],
  };
  kUsages['AES-CBC'] = kUsages['AES-CTR'] = kUsages['AES-GCM'];

  function algorithmName(algorithm, operation) {
    let name = algorithm;
    if (typeof algorithm === 'object' && algorithm !== null) {
      name = algorithm.name;
      if (name === undefined) {
        throw typeError("Algorithm: name: Missing or not a string");
      }
    } else if (typeof algorithm !== 'string') {
      throw typeError("Algorithm: Not an object");
    }
    name = String(name);
    const known = kOperations[operation]
      .find((candidate) => candidate.toUpperCase() === name.toUpperCase());
    if (!known) throw notSupported();
    return known;
  }
  const hashOf = (algorithm) => {
    if (algorithm.hash === undefined) {
      throw typeError("Algorithm: hash: Missing or not an AlgorithmIdentifier");
    }
    return algorithmName(algorithm.hash, 'digest');
  };
  const member = (algorithm, name, kind) => {
    const value = algorithm[name];
    if (value === undefined) {
      throw typeError(`${algorithm.name}: ${name}: Missing required member`);
    }
    return value;
  };
  function normalize(algorithm, operation) {
    const name = algorithmName(algorithm, operation);
    const given = typeof algorithm === 'object' ? algorithm : {};
    return { name, given };
  }

  // ---- Keys

  const keyHandles = new WeakMap();
  // A key is a host object (so it clones); its facts live in the fields
  // this class stamps on it.
  class KeyFields extends (class { constructor(o) { return o; } }) {
    #type; #extractable; #algorithm; #usages;
    constructor(o, type, extractable, algorithm, usages) {
      super(o);
      this.#type = type;
      this.#extractable = extractable;
      if (algorithm.hash) Object.freeze(algorithm.hash);
      this.#algorithm = Object.freeze(algorithm);
      this.#usages = Object.freeze(usages);
    }
    static type(key) { return key.#type; }
    static extractable(key) { return key.#extractable; }
    static algorithm(key) { return key.#algorithm; }
    static usages(key) { return key.#usages; }
  }
  class CryptoKey {
    constructor() { throw typeError('Illegal constructor'); }
    get type() { return KeyFields.type(this); }
    get extractable() { return KeyFields.extractable(this); }
    get algorithm() { return KeyFields.algorithm(this); }
    get usages() { return KeyFields.usages(this); }
  }
  Object.defineProperty(CryptoKey.prototype, Symbol.toStringTag,
    { value: 'CryptoKey', configurable: true });
  const kKeyKind = 1;
  function newKey(type, extractable, algorithm, usages, handle) {
    const key = native.hostObject(kKeyKind, CryptoKey.prototype);
    new KeyFields(key, type, extractable, algorithm, usages);
    keyHandles.set(key, handle);
    return key;
  }
  const kOrder = ['encrypt', 'decrypt', 'sign', 'verify', 'deriveKey',
    'deriveBits', 'wrapKey', 'unwrapKey'];
  function makeKey(type, extractable, algorithm, usages, handle) {
    const sorted = kOrder.filter((usage) => usages.includes(usage));
    return newKey(type, !!extractable, algorithm, sorted, handle);
  }
  function usagesOf(usages, allowed, required) {
    if (usages === null || typeof usages !== 'object' ||
        typeof usages[Symbol.iterator] !== 'function') {
      throw typeError('The provided value cannot be converted to a sequence.');
    }
    const list = [...usages].map(String);
    for (const usage of list) {
      if (!kOrder.includes(usage)) {
        throw typeError(`The provided value '${usage}' is not a valid enum ` +
          "value of type KeyUsage.");
      }
      if (!allowed.includes(usage)) {
        throw syntaxError('Cannot create a key using the specified key usages.');
      }
    }
    if (required && list.length === 0) {
      throw syntaxError('Usages cannot be empty when creating a key.');
    }
    return list;
  }
  const handleOf = (key) => keyHandles.get(key);
  function useKey(key, name, usage) {
    if (!(key instanceof CryptoKey)) {
      throw typeError("parameter is not of type 'CryptoKey'.");
    }
    if (key.algorithm.name !== name) {
      throw accessError('The requested operation is not valid for the provided key.');
    }
    if (!key.usages.includes(usage)) {
      throw accessError('key.usages does not permit this operation');
    }
    return handleOf(key);
  }

  // ---- Secret keys (HMAC, AES, PBKDF2, HKDF)

  const kHashBlock = { 'SHA-1': 512, 'SHA-256': 512, 'SHA-384': 1024,
    'SHA-512': 1024 };
  const kHmacJwk = { 'SHA-1': 'HS1', 'SHA-256': 'HS256', 'SHA-384': 'HS384',
    'SHA-512': 'HS512' };
  const aesJwk = (name, bits) => `A${bits}${name.slice(4)}`;

  // The algorithm of a new secret key and its length in bits (null to
  // take the data's).
  function secretAlgorithm(name, given, dataBits) {
    if (name === 'HMAC') {
      const hash = hashOf(given);
      let length = given.length === undefined
        ? (dataBits ?? kHashBlock[hash]) : Number(given.length);
      if (dataBits !== null && given.length !== undefined &&
          (length > dataBits || length <= dataBits - 8)) {
        throw dataError('The key length does not match the data.');
      }
      if (!(length > 0)) throw (dataBits === null ? operationError
        : dataError)('HMAC key length must not be zero.');
      return { name, hash: { name: hash }, length };
    }
    if (kAes.includes(name)) {
      const length = dataBits ?? Number(member(given, 'length'));
      if (![128, 192, 256].includes(length)) {
        throw (dataBits === null ? operationError : dataError)(
          'AES key data must be 128, 192 or 256 bits');
      }
      return { name, length };
    }
    return { name };
  }

  // ---- Public-key algorithms

  const rsaAlgorithm = (name, info, hash) => ({
    name, modulusLength: info[1], publicExponent: new Uint8Array(info[3]),
    hash: { name: hash },
  });
  const kRsaJwk = {
    'RSASSA-PKCS1-v1_5': { 'SHA-1': 'RS1', 'SHA-256': 'RS256',
      'SHA-384': 'RS384', 'SHA-512': 'RS512' },
    'RSA-PSS': { 'SHA-1': 'PS1', 'SHA-256': 'PS256', 'SHA-384': 'PS384',
      'SHA-512': 'PS512' },
    'RSA-OAEP': { 'SHA-1': 'RSA-OAEP', 'SHA-256': 'RSA-OAEP-256',
      'SHA-384': 'RSA-OAEP-384', 'SHA-512': 'RSA-OAEP-512' },
  };
  const kRsaParts = [['n', 'n'], ['e', 'e'], ['d', 'd'], ['p', 'rsa-factor1'],
    ['q', 'rsa-factor2'], ['dp', 'rsa-exponent1'], ['dq', 'rsa-exponent2'],
    ['qi', 'rsa-coefficient1']];

  function checkJwk(jwk, kty, extractable, usages, alg) {
    if (jwk === null || typeof jwk !== 'object') {
      throw typeError('Key data must be an object for JWK import');
    }
    if (jwk.kty !== kty) throw dataError(`The JWK "kty" member was not "${kty}"`);
    if (jwk.ext === false && extractable) {
      throw dataError('The JWK "ext" member was false but extractable was true');
    }
    if (jwk.key_ops !== undefined) {
      if (!Array.isArray(jwk.key_ops) ||
          usages.some((usage) => !jwk.key_ops.includes(usage))) {
        throw dataError('The JWK "key_ops" member was inconsistent with the ' +
          'requested usages');
      }
    }
    if (alg !== undefined && jwk.alg !== undefined && jwk.alg !== alg) {
      throw dataError(`The JWK "alg" member was not "${alg}"`);
    }
  }

  function importAsymmetric(name, given, format, data, extractable, usages) {
    const [privateUsages, publicUsages] = kUsages[name];
    const ec = name === 'ECDSA' || name === 'ECDH';
    let curve = null;
    let hash = null;
    if (ec) {
      curve = String(member(given, 'namedCurve'));
      if (!kCurves.includes(curve)) throw notSupported('Unsupported curve');
    } else {
      hash = hashOf(given);
    }
    let handle = null;
    if (format === 'spki' || format === 'pkcs8') {
      handle = native.importDer(format, bytesOf(data, 'keyData'));
      if (!handle) throw dataError();
    } else if (format === 'raw') {
      if (!ec) throw notSupported('Unsupported import key format for algorithm');
      handle = native.fromParts('EC', curve, ['pub'],
        [bytesOf(data, 'keyData')], false);
      if (!handle) throw dataError();
    } else if (format === 'jwk') {
      const isPrivate = data && typeof data === 'object' && 'd' in data;
      usagesOf(usages, isPrivate ? privateUsages : publicUsages, false);
      if (ec) {
        checkJwk(data, 'EC', extractable, usages);
        if (data.crv !== curve) throw dataError('The JWK "crv" member was inconsistent');
        const size = { 'P-256': 32, 'P-384': 48, 'P-521': 66 }[curve];
        const x = fromBase64Url(data.x, 'x');
        const y = fromBase64Url(data.y, 'y');
        if (x.length !== size || y.length !== size) throw dataError();
        const point = new Uint8Array(1 + 2 * size);
        point[0] = 4; point.set(x, 1); point.set(y, 1 + size);
        const names = ['pub'];
        const values = [point];
        if (isPrivate) {
          const d = fromBase64Url(data.d, 'd');
          if (d.length !== size) throw dataError();
          names.push('priv'); values.push(d);
        }
        handle = native.fromParts('EC', curve, names, values, isPrivate);
      } else {
        checkJwk(data, 'RSA', extractable, usages, kRsaJwk[name][hash]);
        const names = []; const values = [];
        for (const [jwkName, partName] of kRsaParts) {
          if (!isPrivate && jwkName !== 'n' && jwkName !== 'e') continue;
          if (data[jwkName] === undefined) {
            // A private key needs its primes and their exponents too.
            if (jwkName === 'n' || jwkName === 'e' || jwkName === 'd' ||
                data.p !== undefined) {
              throw dataError(`The JWK "${jwkName}" member is missing`);
            }
            continue;
          }
          names.push(partName);
          values.push(fromBase64Url(data[jwkName], jwkName));
        }
        handle = native.fromParts('RSA', '', names, values, isPrivate);
      }
      if (!handle) throw dataError();
    } else {
      throw notSupported('Unsupported import key format for algorithm');
    }
    const info = native.keyInfo(handle);
    if (!info || info[0] !== (ec ? 'EC' : 'RSA') ||
        (ec && info[1] !== curve)) {
      throw dataError('The key is not of the requested type.');
    }
    const type = info[2] ? 'private' : 'public';
    if ((format === 'spki' || format === 'raw') && type !== 'public') throw dataError();
    if (format === 'pkcs8' && type !== 'private') throw dataError();
    const list = usagesOf(usages, type === 'private' ? privateUsages
      : publicUsages, type === 'private');
    const algorithm = ec ? { name, namedCurve: curve }
      : rsaAlgorithm(name, info, hash);
    return makeKey(type, type === 'public' ? true : extractable, algorithm,
      list, handle);
  }

  function exportAsymmetric(format, key, handle) {
    const { name } = key.algorithm;
    const ec = name === 'ECDSA' || name === 'ECDH';
    if (format === 'spki' || format === 'pkcs8') {
      if ((format === 'spki') !== (key.type === 'public')) {
        throw accessError('The key is not of the expected type');
      }
      return checked(native.exportDer(format, handle));
    }
    if (format === 'raw') {
      if (!ec || key.type !== 'public') {
        throw accessError('The key is not of the expected type');
      }
      return checked(native.parts(handle, ['pub']))[0];
    }
    const jwk = {};
    if (ec) {
      const names = key.type === 'private' ? ['qx', 'qy', 'priv'] : ['qx', 'qy'];
      const [x, y, d] = checked(native.parts(handle, names));
      Object.assign(jwk, { kty: 'EC', crv: key.algorithm.namedCurve,
        x: toBase64Url(x), y: toBase64Url(y) });
      if (d) jwk.d = toBase64Url(d);
    } else {
      const parts = key.type === 'private' ? kRsaParts : kRsaParts.slice(0, 2);
      const values = checked(native.parts(handle, parts.map((p) => p[1])));
      jwk.kty = 'RSA';
      jwk.alg = kRsaJwk[name][key.algorithm.hash.name];
      parts.forEach(([jwkName], i) => { jwk[jwkName] = toBase64Url(values[i]); });
    }
    return jwk;
  }

  // ---- The operations, each run synchronously inside a promise.

  function importKey(format, data, algorithm, extractable, usages) {
    format = String(format);
    if (!['raw', 'spki', 'pkcs8', 'jwk'].includes(format)) {
      throw typeError(`The provided value '${format}' is not a valid enum ` +
        'value of type KeyFormat.');
    }
    const { name, given } = normalize(algorithm, 'importKey');
    if (!['HMAC', ...kAes, 'PBKDF2', 'HKDF'].includes(name)) {
      return importAsymmetric(name, given, format, data, extractable, usages);
    }
    const list = usagesOf(usages, kUsages[name][0], true);
    let bytes;
    if (format === 'raw') {
      bytes = bytesOf(data, 'keyData');
    } else if (format === 'jwk' && name !== 'PBKDF2' && name !== 'HKDF') {
      const alg = name === 'HMAC' ? kHmacJwk[hashOf(given)]
        : aesJwk(name, (data && typeof data.k === 'string')
          ? fromBase64Url(data.k, 'k').length * 8 : 0);
      checkJwk(data, 'oct', extractable, list, alg);
      bytes = fromBase64Url(data.k, 'k');
    } else {
      throw notSupported('Unsupported import key format for algorithm');
    }
    if ((name === 'PBKDF2' || name === 'HKDF') && extractable) {
      throw syntaxError('The key may not be extractable.');
    }
    const keyAlgorithm = secretAlgorithm(name, given, bytes.length * 8);
    return makeKey('secret', extractable, keyAlgorithm, list,
      native.secret(bytes));
  }

  function exportKey(format, key) {
    format = String(format);
    if (!(key instanceof CryptoKey)) {
      throw typeError("parameter 2 is not of type 'CryptoKey'.");
    }
    if (!['raw', 'spki', 'pkcs8', 'jwk'].includes(format)) {
      throw typeError(`The provided value '${format}' is not a valid enum ` +
        'value of type KeyFormat.');
    }
    if (!key.extractable) throw accessError('key is not extractable');
    const handle = handleOf(key);
    const { name } = key.algorithm;
    let result;
    if (key.type === 'secret') {
      const bytes = native.secretBytes(handle);
      if (format === 'raw') {
        result = bytes;
      } else if (format === 'jwk') {
        result = { kty: 'oct', k: toBase64Url(bytes) };
        result.alg = name === 'HMAC' ? kHmacJwk[key.algorithm.hash.name]
          : aesJwk(name, key.algorithm.length);
      } else {
        throw notSupported('Unsupported export key format for algorithm');
      }
    } else {
      result = exportAsymmetric(format, key, handle);
    }
    if (format === 'jwk') {
      result.key_ops = [...key.usages];
      result.ext = true;
    }
    return result;
  }

  function generateKey(algorithm, extractable, usages) {
    const { name, given } = normalize(algorithm, 'generateKey');
    if (name === 'HMAC' || kAes.includes(name)) {
      const list = usagesOf(usages, kUsages[name][0], true);
      const keyAlgorithm = secretAlgorithm(name, given, null);
      const handle = checked(native.randomSecret(Math.ceil(keyAlgorithm.length / 8)));
      return makeKey('secret', extractable, keyAlgorithm, list, handle);
    }
    const [privateUsages, publicUsages] = kUsages[name];
    const all = usagesOf(usages, [...privateUsages, ...publicUsages], false);
    let pair; let keyAlgorithm;
    if (name === 'ECDSA' || name === 'ECDH') {
      const curve = String(member(given, 'namedCurve'));
      if (!kCurves.includes(curve)) throw notSupported('Unsupported curve');
      pair = checked(native.ecGenerate(curve));
      keyAlgorithm = { name, namedCurve: curve };
    } else {
      const hash = hashOf(given);
      const bits = Number(member(given, 'modulusLength'));
      const exponent = member(given, 'publicExponent');
      if (!(exponent instanceof Uint8Array)) {
        throw typeError('publicExponent: Not a Uint8Array');
      }
      pair = native.rsaGenerate(bits, exponent);
      if (!pair) throw operationError('The key could not be generated.');
      keyAlgorithm = rsaAlgorithm(name, native.keyInfo(pair[1]), hash);
    }
    const privateList = all.filter((usage) => privateUsages.includes(usage));
    if (privateList.length === 0) {
      throw syntaxError('Usages cannot be empty when creating a key.');
    }
    const publicList = all.filter((usage) => publicUsages.includes(usage));
    return {
      privateKey: makeKey('private', extractable, { ...keyAlgorithm },
        privateList, pair[0]),
      publicKey: makeKey('public', true, { ...keyAlgorithm }, publicList,
        pair[1]),
    };
  }

  function signature(operation, algorithm, key, signed, data) {
    const { name, given } = normalize(algorithm, operation);
    const handle = useKey(key, name, operation);
    const bytes = bytesOf(data, 'data');
    if (name === 'HMAC') {
      const mac = checked(native.hmac(key.algorithm.hash.name, handle, bytes));
      return operation === 'sign' ? mac : native.equal(mac, signed);
    }
    const hash = name === 'ECDSA' ? hashOf(given) : key.algorithm.hash.name;
    const salt = name === 'RSA-PSS' ? Number(member(given, 'saltLength')) : 0;
    if (operation === 'sign') {
      return checked(native.sign(name, hash, handle, bytes, salt));
    }
    return native.verify(name, hash, handle, signed, bytes, salt);
  }

  function cipher(operation, algorithm, key, data) {
    const { name, given } = normalize(algorithm, operation);
    const handle = useKey(key, name, operation);
    const bytes = bytesOf(data, 'data');
    const encrypt = operation === 'encrypt';
    if (name === 'RSA-OAEP') {
      const label = given.label === undefined ? new Uint8Array(0)
        : bytesOf(given.label, 'label');
      return checked(native.oaep(encrypt, key.algorithm.hash.name, handle,
        bytes, label));
    }
    if (name === 'AES-GCM') {
      const iv = bytesOf(member(given, 'iv'), 'iv');
      const tag = given.tagLength === undefined ? 128 : Number(given.tagLength);
      if (![32, 64, 96, 104, 112, 120, 128].includes(tag)) {
        throw operationError('The tag length is not supported.');
      }
      const aad = given.additionalData === undefined ? new Uint8Array(0)
        : bytesOf(given.additionalData, 'additionalData');
      return checked(native.aes(name, encrypt, handle, iv, bytes, aad, tag));
    }
    if (name === 'AES-CBC') {
      const iv = bytesOf(member(given, 'iv'), 'iv');
      if (iv.length !== 16) throw operationError('The iv must be 16 bytes');
      return checked(native.aes(name, encrypt, handle, iv, bytes,
        new Uint8Array(0), 0));
    }
    const counter = bytesOf(member(given, 'counter'), 'counter');
    const length = Number(member(given, 'length'));
    if (counter.length !== 16) throw operationError('The counter must be 16 bytes');
    if (!(length >= 1 && length <= 128)) {
      throw operationError('The counter length must be between 1 and 128.');
    }
    return checked(native.aes(name, encrypt, handle, counter, bytes,
      new Uint8Array(0), length));
  }

  function deriveBits(algorithm, key, length, usage = 'deriveBits') {
    const { name, given } = normalize(algorithm, 'deriveBits');
    const handle = useKey(key, name, usage);
    if (name === 'ECDH') {
      const peer = member(given, 'public');
      if (!(peer instanceof CryptoKey) || peer.type !== 'public' ||
          peer.algorithm.name !== 'ECDH' ||
          peer.algorithm.namedCurve !== key.algorithm.namedCurve) {
        throw accessError('The public key is not an ECDH key of the same curve.');
      }
      const secret = new Uint8Array(checked(native.ecdh(handle, handleOf(peer))));
      if (length === null || length === undefined) return secret.buffer;
      if (length > secret.length * 8) throw operationError('Length too big');
      const out = secret.slice(0, Math.ceil(length / 8));
      if (length % 8) out[out.length - 1] &= 0xff << (8 - length % 8);
      return out.buffer;
    }
    if (length === null || length === undefined || length % 8 !== 0) {
      throw operationError('The length must be a multiple of 8.');
    }
    const hash = hashOf(given);
    if (length === 0) return new ArrayBuffer(0);
    if (name === 'PBKDF2') {
      const iterations = Number(member(given, 'iterations'));
      if (!(iterations > 0)) throw operationError('Iterations must be positive.');
      return checked(native.pbkdf2(handle, bytesOf(member(given, 'salt'), 'salt'),
        iterations, hash, length));
    }
    return checked(native.hkdf(handle, bytesOf(member(given, 'salt'), 'salt'),
      bytesOf(member(given, 'info'), 'info'), hash, length));
  }

  // The length in bits a derived key of `algorithm` takes.
  function derivedLength(algorithm) {
    const { name, given } = normalize(algorithm, 'get');
    if (name === 'HMAC') {
      return given.length === undefined ? kHashBlock[hashOf(given)]
        : Number(given.length);
    }
    const length = Number(member(given, 'length'));
    if (![128, 192, 256].includes(length)) {
      throw operationError('AES key length must be 128, 192 or 256 bits');
    }
    return length;
  }

  const run = (action) => new Promise((resolve) => resolve(action()));
  const needs = (args, count, method) => {
    if (args.length < count) {
      throw typeError(`Failed to execute '${method}' on 'SubtleCrypto': ` +
        `${count} arguments required, but only ${args.length} present.`);
    }
  };

  class SubtleCrypto {
    digest(algorithm, data) {
      const args = arguments;
      return run(() => {
        needs(args, 2, 'digest');
        const { name } = normalize(algorithm, 'digest');
        return checked(native.digest(name, bytesOf(data, 'data')));
      });
    }
    generateKey(algorithm, extractable, keyUsages) {
      const args = arguments;
      return run(() => {
        needs(args, 3, 'generateKey');
        return generateKey(algorithm, !!extractable, keyUsages);
      });
    }
    importKey(format, keyData, algorithm, extractable, keyUsages) {
      const args = arguments;
      return run(() => {
        needs(args, 5, 'importKey');
        return importKey(format, keyData, algorithm, !!extractable, keyUsages);
      });
    }
    exportKey(format, key) {
      const args = arguments;
      return run(() => {
        needs(args, 2, 'exportKey');
        return exportKey(format, key);
      });
    }
    sign(algorithm, key, data) {
      const args = arguments;
      return run(() => {
        needs(args, 3, 'sign');
        return signature('sign', algorithm, key, null, data);
      });
    }
    verify(algorithm, key, signed, data) {
      const args = arguments;
      return run(() => {
        needs(args, 4, 'verify');
        return signature('verify', algorithm, key,
          bytesOf(signed, 'signature'), data);
      });
    }
    encrypt(algorithm, key, data) {
      const args = arguments;
      return run(() => {
        needs(args, 3, 'encrypt');
        return cipher('encrypt', algorithm, key, data);
      });
    }
    decrypt(algorithm, key, data) {
      const args = arguments;
      return run(() => {
        needs(args, 3, 'decrypt');
        return cipher('decrypt', algorithm, key, data);
      });
    }
    deriveBits(algorithm, baseKey, length) {
      const args = arguments;
      return run(() => {
        needs(args, 2, 'deriveBits');
        return deriveBits(algorithm, baseKey,
          length === null || length === undefined ? null : Number(length));
      });
    }
    deriveKey(algorithm, baseKey, derivedKeyType, extractable, keyUsages) {
      const args = arguments;
      return run(() => {
        needs(args, 5, 'deriveKey');
        const length = derivedLength(derivedKeyType);
        const bits = deriveBits(algorithm, baseKey, length, 'deriveKey');
        return importKey('raw', bits, derivedKeyType, !!extractable,
          keyUsages);
      });
    }
    wrapKey(format, key, wrappingKey, wrapAlgorithm) {
      const args = arguments;
      return run(() => {
        needs(args, 4, 'wrapKey');
        useKey(wrappingKey, normalize(wrapAlgorithm, 'encrypt').name, 'wrapKey');
        let exported = exportKey(format, key);
        if (format === 'jwk') {
          exported = new TextEncoder().encode(JSON.stringify(exported));
        }
        return cipher('encrypt', wrapAlgorithm, asUsage(wrappingKey, 'encrypt'),
          exported);
      });
    }
    unwrapKey(format, wrappedKey, unwrappingKey, unwrapAlgorithm,
      unwrappedKeyAlgorithm, extractable, keyUsages) {
      const args = arguments;
      return run(() => {
        needs(args, 7, 'unwrapKey');
        useKey(unwrappingKey, normalize(unwrapAlgorithm, 'decrypt').name,
          'unwrapKey');
        let data = cipher('decrypt', unwrapAlgorithm,
          asUsage(unwrappingKey, 'decrypt'), wrappedKey);
        if (format === 'jwk') {
          try {
            data = JSON.parse(new TextDecoder().decode(data));
          } catch {
            throw dataError('The unwrapped key is not a JWK.');
          }
        }
        return importKey(format, data, unwrappedKeyAlgorithm, !!extractable,
          keyUsages);
      });
    }
  }
  // A wrapping key seen as the key its wrap usage allows it to be.
  function asUsage(key, usage) {
    return newKey(key.type, false, key.algorithm, [usage], handleOf(key));
  }
  Object.defineProperty(SubtleCrypto.prototype, Symbol.toStringTag,
    { value: 'SubtleCrypto', configurable: true });
  const guard = function SubtleCrypto() { throw typeError('Illegal constructor'); };
  guard.prototype = SubtleCrypto.prototype;
  Object.defineProperty(SubtleCrypto.prototype, 'constructor',
    { value: guard, writable: true, configurable: true });
  // A clone shares the native key; its record holds only the facts.
  const kTypes = ['secret', 'public', 'private'];
  native.registerHost(kKeyKind, CryptoKey.prototype,
    (key) => [{
      type: KeyFields.type(key), extractable: KeyFields.extractable(key),
      algorithm: KeyFields.algorithm(key), usages: [...KeyFields.usages(key)],
    }, handleOf(key)],
    (key, facts, handle) => {
      const { type, extractable, algorithm, usages } = facts;
      if (!kTypes.includes(type) || typeof extractable !== 'boolean' ||
          !Array.isArray(usages) ||
          !usages.every((usage) => kOrder.includes(usage)) ||
          algorithm === null || typeof algorithm !== 'object' ||
          typeof algorithm.name !== 'string' || !handle) {
        throw new TypeError('not a key');
      }
      const copy = { ...algorithm };
      if (copy.hash !== undefined) copy.hash = { name: String(copy.hash.name) };
      new KeyFields(key, type, extractable, copy, [...usages]);
      keyHandles.set(key, handle);
    });
  return { SubtleCrypto: guard, CryptoKey, subtle: new SubtleCrypto() };
}))";

}  // namespace

// Gives the script text a name outside the unnamed namespace. A const at namespace scope has
// internal linkage unless an earlier declaration says extern, so other translation units depend on
// such a declaration. The pointer refers to a static array, so nobody frees it. Two orders inside
// the text matter: kRsaParts starts with n and e because exporting a public RSA key takes its
// first two entries, and usages are filtered through kOrder, so a key asked for with verify then
// sign reports sign then verify.
const char* const kSubtleCryptoClassSource = kSubtleSource;

// Adds the two classes and crypto.subtle to the world of `context`, or leaves it without them when
// a precondition fails. The caller must have a HandleScope open, because none is opened here and
// the handles made below land in the caller's. Nothing is returned or thrown, so code that needs
// to know the outcome has to look at crypto.subtle itself. The getter is defined last, and its
// presence is what makes a later call on the same world stop early, so moving it ahead of the
// classes could leave a world that looks installed but lacks them.
void InstallSubtleCrypto(v8::Local<v8::Context> context) {
  // Taken from the context rather than passed in, so the strings and the TryCatch below belong to
  // the same isolate as the world being changed. As with V8 calls in general, the isolate must
  // already be entered on this thread.
  v8::Isolate* isolate = context->GetIsolate();
  // Makes this world the current one until the function returns, so script run from here finds its
  // own global and built-in objects. The destructor restores the caller's context on the early
  // returns as well as at the end.
  v8::Context::Scope context_scope(context);
  // Catches what the property reads below may throw, since a read can run a getter, and what the
  // script may throw while it builds its classes. It is not rethrown, so the destructor drops the
  // exception and the caller sees an ordinary return. It has to be declared before the first read:
  // otherwise a throwing getter would leave an exception pending in the caller.
  v8::TryCatch try_catch(isolate);
  // The global proxy, so properties defined through it become global names for the scripts of this
  // world.
  v8::Local<v8::Object> global = context->Global();
  // Turns a literal into a property key. Each call makes a new string handle, but V8 compares
  // property names by content, so the three separate uses for "subtle" all name the same property.
  auto key = [&](const char* name) {
    // With no length given, V8 reads up to the terminating zero. The result is empty only when the
    // text exceeds V8's maximum string length, which these short literals do not approach.
    // ToLocalChecked ends the process on an empty handle, so text of unbounded length would need
    // its result tested instead.
    return v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
  };
  // The condition below fills these three handles from left to right and stops at the first failed
  // test. A later one is therefore set only when the earlier tests passed, and none of them may be
  // used on the early return path without a check.
  v8::Local<v8::Value> secure;
  // Unlike the other two, this one is used again after the checks: its prototype is where the
  // getter goes. The IsObject test in the condition is what makes the later casts of it valid.
  v8::Local<v8::Value> crypto;
  // Read through the prototype chain, so a getter that an earlier call put on the Crypto prototype
  // is found here even though the crypto object has no own property of that name.
  v8::Local<v8::Value> present;
  // IsTrue accepts only the boolean true and converts nothing, so a value such as 1 does not count
  // as secure. In an insecure world the chain stops there and `crypto` is not read. On a first
  // call the values are true, an object and undefined, and installation goes on; on a second call
  // the last read yields the SubtleCrypto object and the function returns. That matters because
  // another run would make a second CryptoKey class and a second handle map, and the new methods
  // would refuse keys made by the first with their instanceof test.
  if (!global->Get(context, key("isSecureContext")).ToLocal(&secure) ||
      !secure->IsTrue() ||
      !global->Get(context, key("crypto")).ToLocal(&crypto) ||
      !crypto->IsObject() ||
      !crypto.As<v8::Object>()->Get(context, key("subtle")).ToLocal(&present) ||
      !present->IsUndefined()) {
    // One quiet exit for several cases: a read that threw, an insecure world, no crypto object, or
    // a `subtle` that is already there. Nothing has been defined yet, so there is nothing to undo.
    return;
  }
  // The script calls these by property name on its `native` argument, so a renamed native must be
  // renamed in the text too, and a mismatch shows only when that call runs. Failure travels as a
  // value: `checked` turns null or undefined into an OperationError, while imports turn a missing
  // handle into a DataError. The script reads keyInfo by position: 0 is the kind, EC or RSA; 1 the
  // curve or the modulus length; 2 whether the key is private; 3 the RSA public exponent.
  const std::vector<NativeMethod> methods = SubtleCryptoNatives();
  // Before the script returns, it registers how a CryptoKey is cloned: the writer gives the key's
  // facts and its native handle separately, and the reader checks the facts and stamps them on a
  // new host object. The reader throws a TypeError when no handle comes with the record, which is
  // why a key does not clone through stored bytes. A new fact added to the key has to be added to
  // the writer, the reader and KeyFields together.
  v8::Local<v8::Value> made;
  // Names are matched without regard to case and replaced by the tables' spelling, so "aes-gcm"
  // becomes "AES-GCM" before it indexes kUsages or kRsaJwk; an importable algorithm with no
  // kUsages entry would fail with a TypeError. Lengths are checked against the data: for a 2-byte
  // HMAC key a given length of 9 to 16 bits passes, while 8 and 17 are refused. An EC key from JWK
  // coordinates is passed on as one point: for P-256 it is 65 bytes, the byte 4, then x at offset
  // 1 and y at offset 33.
  if (!MakePageScriptClass(context, nullptr, methods, kSubtleSource)
           .ToLocal(&made) ||
      !made->IsObject()) {
    // Reached when the script threw or gave something other than an object, which the cast below
    // could not take. The classes are published only after the whole script has succeeded, so a
    // failure here adds no names to the global.
    return;
  }
  // The SubtleCrypto entry is not the working class but a stand-alone function that throws
  // "Illegal constructor" and shares the working class's prototype. So `crypto.subtle instanceof
  // SubtleCrypto` holds, `new SubtleCrypto()` throws a TypeError, and the prototype's
  // `constructor` leads to the same throwing function.
  v8::Local<v8::Object> parts = made.As<v8::Object>();
  // The single instance, made inside the script because the published constructor refuses. Some of
  // its methods are chains of others. deriveKey for AES-GCM with length 256 asks deriveBits for
  // 256 bits, gets 32 bytes and imports them as a raw key of 32 * 8 = 256 bits. wrapKey first
  // tests the wrapKey usage on the real key, then encrypts with a temporary key from asUsage that
  // shares its handle but carries only the encrypt usage; without it, cipher would refuse a key
  // allowed only to wrap. unwrapKey mirrors this with decrypt.
  v8::Local<v8::Value> subtle;
  // These strings are both the keys of the object the script returns and the global names, so they
  // must match the script's return statement. `subtle` is not among them because it is a property
  // of the crypto object, not a global.
  for (const char* name : {"SubtleCrypto", "CryptoKey"}) {
    // The published CryptoKey also throws when constructed. Keys come from newKey or from the
    // clone reader, and both must stamp the private fields and then record the handle in
    // keyHandles. The getters read those private fields, so on an object that was never stamped,
    // such as CryptoKey.prototype itself, they throw a TypeError.
    v8::Local<v8::Value> value;
    // A failed read skips this one name and the loop still tries the next.
    if (parts->Get(context, key(name)).ToLocal(&value)) {
      // Defines the property directly instead of assigning it, so no setter on the global runs.
      // DontEnum alone leaves the property writable and configurable, the usual form for interface
      // objects: page code may replace it, and it stays out of for-in loops. FromMaybe(false)
      // consumes the result, so a definition that fails or throws is passed over and the next name
      // is still tried.
      global->DefineOwnProperty(context, key(name), value, v8::DontEnum)
          .FromMaybe(false);
    }
  }
  // On the world's Crypto prototype, as a getter: the one SubtleCrypto.
  v8::Local<v8::Value> prototype;
  // Filled by the last test of the condition below and used only in its body, so it is never read
  // while empty.
  v8::Local<v8::Function> getter;
  // The order matters here: `subtle` must be read before it is passed to Function::New as the
  // callback's data. The prototype is tested because an object's prototype can be null, which is
  // not an object and could not take the property. If any of these tests fails, the two classes
  // stay on the global while crypto.subtle stays undefined, and a later call would run the script
  // again.
  if (parts->Get(context, key("subtle")).ToLocal(&subtle) &&
      crypto.As<v8::Object>()->GetPrototype()->IsObject() &&
      v8::Function::New(
          context,
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            // Hands back the object stored with the function at creation, so each read gives the
            // same one and `crypto.subtle === crypto.subtle` holds. The lambda captures nothing,
            // as it must to convert to a plain V8 callback, so the function's data is the way to
            // reach the object. That data also keeps the object alive for as long as the getter
            // lives.
            info.GetReturnValue().Set(info.Data());
          },
          subtle)
          .ToLocal(&getter)) {
    // The property goes on the prototype rather than on the crypto object, so the object itself
    // gains no own property and whatever inherits from this prototype sees the getter.
    prototype = crypto.As<v8::Object>()->GetPrototype();
    // A function made from a callback has no name of its own. JavaScript names the getter of a
    // property x "get x", and this gives the native one the same form when a script inspects the
    // property's descriptor.
    getter->SetName(key("get subtle"));
    // The empty handle stands for no setter, which makes the property read-only by assignment:
    // strict code that assigns to crypto.subtle gets a TypeError, and sloppy code has no effect.
    // DontEnum hides it from enumeration but leaves it configurable, so a script can still
    // redefine it through defineProperty.
    prototype.As<v8::Object>()->SetAccessorProperty(
        key("subtle"), getter, v8::Local<v8::Function>(), v8::DontEnum);
  }
}

}  // namespace blink
