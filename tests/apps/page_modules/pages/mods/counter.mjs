let count = 0;
export function bump() {
  return ++count;
}
export const where = import.meta.url;
