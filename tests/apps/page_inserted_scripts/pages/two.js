log.push('two sees one: ' + log.includes('one'));
