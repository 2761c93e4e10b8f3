await new Promise((resolve) => setTimeout(resolve, 10));
export const ready = 'after its await';
