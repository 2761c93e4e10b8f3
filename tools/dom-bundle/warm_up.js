// Run after the bundle when its code cache is made at build time: the
// cache then holds what a first page's parse compiles.
'use strict';
vireoPageDocument.parse(
  '<!doctype html><html><head><meta charset="utf-8"><title>Page</title>' +
    '<base href="https://example.com/"><meta name="theme-color" content="red">' +
    '<link rel="icon" href="icon.png"><style>p { color: blue }</style>' +
    '<script>var x = 1;</script></head><body><h1 id="a" class="b">Head</h1>' +
    '<p>Text &amp; <a href="#x">link</a> &copy;</p><ul><li>1</li><li>2</li>' +
    '</ul><iframe name="f" src="about:blank"></iframe><!-- note --></body>' +
    '</html>',
);
