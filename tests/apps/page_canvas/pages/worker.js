// An offscreen canvas in a dedicated worker: drawn, read back, made a
// bitmap and a PNG; the answers go to the page.
(async () => {
  const offscreen = new OffscreenCanvas(20, 10);
  const c = offscreen.getContext('2d');
  const g = c.createLinearGradient(0, 0, 20, 0);
  g.addColorStop(0, 'red');
  g.addColorStop(1, 'red');
  c.fillStyle = g;
  c.fillRect(0, 0, 10, 10);
  const direct = [...c.getImageData(5, 5, 1, 1).data];
  const blob = await offscreen.convertToBlob();
  const decoded = await createImageBitmap(blob);
  const back = new OffscreenCanvas(20, 10).getContext('2d');
  back.drawImage(decoded, 0, 0);
  postMessage([typeof HTMLCanvasElement, typeof CanvasRenderingContext2D,
    direct, blob.type, [...back.getImageData(5, 5, 1, 1).data],
    [...back.getImageData(15, 5, 1, 1).data]]);
})().catch((error) => postMessage(String(error)));
