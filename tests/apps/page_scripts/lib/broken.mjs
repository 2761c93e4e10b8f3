import { nothing } from './absent.mjs';
trace.push(`broken.mjs ran: ${nothing}`);
