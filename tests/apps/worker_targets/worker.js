self.count = 0;
function add(n) {
  self.count += n;
  return self.count;
}
onmessage = (event) => {
  console.log('got', event.data);
  postMessage(add(event.data));
};
