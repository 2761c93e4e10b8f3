self.imported.push('b');
