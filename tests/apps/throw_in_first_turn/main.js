// An exception in the main script's first turn ends the process.
throw new Error('thrown in the first turn');
