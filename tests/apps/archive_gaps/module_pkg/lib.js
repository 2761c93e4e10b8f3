import { where } from '../esm/relative.mjs';

export const chained = `${where} through a module package`;
