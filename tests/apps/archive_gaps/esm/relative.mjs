export const where = 'relative';
