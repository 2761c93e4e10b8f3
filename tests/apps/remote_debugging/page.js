// The client sets a breakpoint on the line of `const product`.
window.loaded = true;
function times(a, b) {
  const product = a * b;
  return product;
}
