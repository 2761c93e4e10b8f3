(self.chunks = self.chunks || []).push(['chunk', document.currentScript.src.endsWith('/chunk.js')]);
