self.imported.push('a');
