throw new RangeError('out of range on evaluation');
