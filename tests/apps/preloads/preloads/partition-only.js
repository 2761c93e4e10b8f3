// Tells the main script it ran, and in which frame.
require('vireo').ipc.send('ran', 'partition-only', process.inMainFrame);
