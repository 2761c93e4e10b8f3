throw new RangeError('from the import');
