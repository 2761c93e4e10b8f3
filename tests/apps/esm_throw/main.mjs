// An error in an ES-module main's first evaluation ends the process.
import { app } from 'vireo';

app.on('ready', () => console.log('ready despite the error'));
throw new Error('thrown while the module is evaluated');
