// Line numbers matter: the main script sets a breakpoint on the line of
// `const sum`.
window.pageLoaded = true;
function add(a, b) {
  const sum = a + b;
  return sum;
}
