// Answers each message with what it made of the objects it was sent.
onmessage = async ({ data }) => {
  try {
    if (data.op === 'seal') {
      const iv = new Uint8Array(12);
      const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv },
        data.key, new TextEncoder().encode(data.text));
      postMessage({ sealed, type: data.key.type, isKey: data.key instanceof CryptoKey });
    } else if (data.op === 'bitmap') {
      postMessage({ size: [data.bitmap.width, data.bitmap.height],
        isBitmap: data.bitmap instanceof ImageBitmap, back: data.bitmap });
    } else if (data.op === 'blob') {
      postMessage({ isFile: data.blob instanceof File, text: await data.blob.text(),
        back: data.blob });
    } else if (data.op === 'port') {
      // Answers over the port it was handed.
      data.port.onmessage = async ({ data: sent }) => {
        const sealed = await crypto.subtle.encrypt(
          { name: 'AES-GCM', iv: new Uint8Array(12) }, sent.key,
          new TextEncoder().encode(sent.text));
        data.port.postMessage({ isKey: sent.key instanceof CryptoKey, sealed,
          text: await sent.file.text(), back: sent.file });
      };
    } else if (data.op === 'key') {
      const key = await crypto.subtle.generateKey({ name: 'HMAC', hash: 'SHA-256' },
        false, ['sign', 'verify']);
      const mac = await crypto.subtle.sign('HMAC', key, new Uint8Array([1, 2, 3]));
      postMessage({ key, mac });
    }
  } catch (error) {
    postMessage({ error: `${error.name}: ${error.message}` });
  }
};
