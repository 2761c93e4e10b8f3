log.push('one');
