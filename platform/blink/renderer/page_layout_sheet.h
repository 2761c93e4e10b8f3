#ifndef PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_SHEET_H_
#define PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_SHEET_H_

namespace blink {

// The user-agent sheet every page is laid out with before its own sheets,
// after the rendering rules of the HTML standard (the parts the layout
// engine understands).
inline constexpr char kLayoutUserAgentSheet[] = R"css(
html, address, blockquote, body, center, dialog, div, figure, figcaption,
footer, form, header, hr, legend, listing, main, p, plaintext, pre, search,
xmp, article, aside, h1, h2, h3, h4, h5, h6, hgroup, nav, section, dir, dd,
dl, dt, menu, ol, ul, li, fieldset, details, summary, optgroup
{ display: block; }
[hidden], area, base, basefont, datalist, head, link, meta, noembed,
noframes, param, rp, script, style, template, title, dialog:not([open])
{ display: none; }
html { color: black; }
[vireo-top-layer] { position: fixed; z-index: 2147483647; }
[vireo-top-layer] { margin: 0; border: 3px solid black; padding: 0.25em;
  background-color: white; color: black; overflow: auto; }
[vireo-top-layer="modal"] { padding: 1em;
  max-width: calc(100% - 6px - 2em); max-height: calc(100% - 6px - 2em); }
[vireo-backdrop] { display: block; position: fixed; left: 0; top: 0;
  right: 0; bottom: 0; z-index: 2147483646; }
[vireo-backdrop="modal"] { background-color: rgba(0, 0, 0, 0.1); }
body { margin: 8px; }
p, blockquote, figure, listing, plaintext, pre, xmp, dl
{ margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
dir, menu, ol, ul { padding-left: 40px; margin-top: 1em; margin-bottom: 1em; }
ol ol, ol ul, ul ol, ul ul { margin-top: 0; margin-bottom: 0; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
h1 { margin-top: 0.67em; margin-bottom: 0.67em; font-size: 2em; }
h2 { margin-top: 0.83em; margin-bottom: 0.83em; font-size: 1.5em; }
h3 { margin-top: 1em; margin-bottom: 1em; font-size: 1.17em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-size: 1em; }
h5 { margin-top: 1.67em; margin-bottom: 1.67em; font-size: 0.83em; }
h6 { margin-top: 2.33em; margin-bottom: 2.33em; font-size: 0.67em; }
h1, h2, h3, h4, h5, h6, th, b, strong { font-weight: bold; }
i, cite, em, var, dfn, address { font-style: italic; }
pre, listing, xmp, plaintext { white-space: pre; }
pre, code, kbd, samp, tt, listing, xmp, plaintext { font-family: monospace; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
center { text-align: center; }
a:link, a:visited { color: #0000ee; text-decoration: underline; cursor: pointer; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
br { display: block; }
nobr { white-space: nowrap; }
hr { border-style: inset; border-width: 1px; color: gray; margin: 0.5em auto; }
table { display: table; border-spacing: 2px; border-collapse: separate; text-indent: 0; }
caption { display: table-caption; text-align: center; }
colgroup { display: table-column-group; }
col { display: table-column; }
/* Header and footer groups as row groups: the engine gives the rows of
   its own header and footer groups no size. */
thead { display: table-row-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-row-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
/* Centred unless the table or row sets an alignment, which it then keeps
   (page_box_layout.h). */
th { text-align: -internal-center; }
img, input, button, select, textarea, span, a, label, abbr, code, kbd,
samp, q, small, big, mark, time, data, font, tt, em, strong, b, i, u, s
{ display: inline; }
input, button, select, textarea { display: inline-block; }
input, select, textarea { border: 2px inset #767676; padding: 1px 2px; background-color: white; }
button { border: 2px outset #767676; padding: 1px 6px; background-color: #efefef; text-align: center; }
textarea { white-space: pre-wrap; }
input, button, select, textarea { font-size: 13.333px; color: black; }
/* A field is a line tall unless its style gives it a height, and clips
   its one line of text. */
input { width: 145px; white-space: nowrap; overflow: hidden; }
select { white-space: nowrap; }
input[type=checkbox], input[type=radio]
{ width: 13px; height: 13px; margin: 3px 3px 3px 4px; padding: 0; border-width: 1px; }
input[type=hidden] { display: none; }
input[type=submit], input[type=button], input[type=reset], input[type=image]
{ width: auto; height: auto; border: 2px outset #767676; padding: 1px 6px; background-color: #efefef; text-align: center; }
input[type=range] { width: 129px; height: 16px; border: 0; padding: 0; margin: 2px; }
input[type=color] { width: 40px; height: 19px; padding: 1px 2px; }
input[type=file] { width: 250px; border: 0; padding: 0; background-color: transparent; }
textarea { font-family: monospace; width: 176px; height: 32px; }
progress { display: inline-block; width: 160px; height: 16px; }
meter { display: inline-block; width: 80px; height: 16px; }
input[disabled], select[disabled], textarea[disabled], button[disabled] { color: #6d6d6d; }
/* A list box (the control mark of a multiple select or one of several
   rows) shows its options as rows, the chosen ones highlighted. */
select[vireo-control~=listbox] { overflow-x: hidden; overflow-y: auto; padding: 0; border: 1px solid #767676; vertical-align: text-bottom; }
select[vireo-control~=listbox] option, select[vireo-control~=listbox] optgroup
{ display: block; white-space: nowrap; line-height: 1.2; padding: 0 2px 1px; }
select[vireo-control~=listbox] optgroup { padding: 0; }
select[vireo-control~=listbox] optgroup option { padding-left: 20px; }
option[vireo-control~=chosen] { background-color: #cecece; color: black; }
option[vireo-control~=disabled] { color: #6d6d6d; }
fieldset { margin-left: 2px; margin-right: 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #c0c0c0; }
mark { background-color: yellow; color: black; }
)css";

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_SHEET_H_
