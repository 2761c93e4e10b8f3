// The HTML parser's tokenizer, run by the host: the whole text is tokenized
// natively (entities decoded there too) into one Int32Array of
// (kind, a, b) triples, which this replays into the parser's callbacks, so
// the tree is built as from the script tokenizer. The script tokenizer
// stays for what the native one does not take: no host helper, entities
// left as written, a text written in several chunks, or one with too many
// tokens.
import { natives } from './natives.js';

const tokenizeHtml = natives.tokenizeHtml;

// The kinds of html_tokenizer.h.
const TEXT = 1;
const TEXT_ENTITY = 2;
const OPEN_TAG_NAME = 3;
const OPEN_TAG_END = 4;
const SELF_CLOSING_TAG = 5;
const CLOSE_TAG = 6;
const ATTRIBUTE_NAME = 7;
const ATTRIBUTE_DATA = 8;
const ATTRIBUTE_ENTITY = 9;
const ATTRIBUTE_END = 10;
const DECLARATION = 11;
const PROCESSING_INSTRUCTION = 12;
const COMMENT = 13;
const COMMENT_CLOSED = 14;
const CDATA = 15;
const CDATA_CLOSED = 16;

class NativeTokenizer {
  constructor(ScriptTokenizer, options, cbs) {
    this.ScriptTokenizer = ScriptTokenizer;
    this.options = options;
    this.cbs = cbs;
    this.xmlMode = !!options.xmlMode;
    this.script = null;
    this.text = null;
    this.tokens = null;
    this.at = 0;
    this.paused = false;
    this.ended = false;
  }

  get running() {
    return this.script ? this.script.running : !this.paused;
  }

  reset() {
    this.script = null;
    this.text = null;
    this.tokens = null;
    this.at = 0;
    this.paused = false;
    this.ended = false;
  }

  // The script tokenizer takes over, given what was written so far.
  takeOver() {
    this.script = new this.ScriptTokenizer(this.options, this.cbs);
    if (this.text !== null) this.script.write(this.text);
    this.text = null;
    return this.script;
  }

  write(chunk) {
    if (this.script) this.script.write(chunk);
    else if (this.text === null && this.tokens === null) this.text = chunk;
    else this.takeOver().write(chunk);
  }

  end() {
    if (this.script) {
      this.script.end();
      return;
    }
    if (this.paused) return;
    if (this.tokens === null) {
      const text = this.text ?? '';
      const tokens = typeof text === 'string' ?
        tokenizeHtml(text, this.xmlMode) : undefined;
      if (!tokens) {
        this.takeOver().end();
        return;
      }
      this.tokens = tokens;
      this.text = null;
    }
    this.replay();
  }

  pause() {
    if (this.script) this.script.pause();
    else this.paused = true;
  }

  resume() {
    if (this.script) this.script.resume();
    else this.paused = false;
  }

  replay() {
    const tokens = this.tokens;
    const cbs = this.cbs;
    const length = tokens.length;
    let at = this.at;
    while (at < length) {
      if (this.paused) {
        this.at = at;
        return;
      }
      const a = tokens[at + 1];
      const b = tokens[at + 2];
      switch (tokens[at]) {
        case TEXT: cbs.ontext(a, b); break;
        case TEXT_ENTITY: cbs.ontextentity(a, b); break;
        case OPEN_TAG_NAME: cbs.onopentagname(a, b); break;
        case OPEN_TAG_END: cbs.onopentagend(a); break;
        case SELF_CLOSING_TAG: cbs.onselfclosingtag(a); break;
        case CLOSE_TAG: cbs.onclosetag(a, b); break;
        case ATTRIBUTE_NAME: cbs.onattribname(a, b); break;
        case ATTRIBUTE_DATA: cbs.onattribdata(a, b); break;
        case ATTRIBUTE_ENTITY: cbs.onattribentity(a); break;
        case ATTRIBUTE_END: cbs.onattribend(a, b); break;
        case DECLARATION: cbs.ondeclaration(a, b); break;
        case PROCESSING_INSTRUCTION: cbs.onprocessinginstruction(a, b); break;
        case COMMENT: cbs.oncomment(a, b, 0); break;
        case COMMENT_CLOSED: cbs.oncomment(a, b, 2); break;
        case CDATA: cbs.oncdata(a, b, 0); break;
        case CDATA_CLOSED: cbs.oncdata(a, b, 2); break;
      }
      at += 3;
    }
    this.at = at;
    if (!this.ended) {
      this.ended = true;
      cbs.onend();
    }
  }
}

// The parser's tokenizer: its options' own class, else the native one
// where the host gives it, else the script one.
export function makeTokenizer(Given, ScriptTokenizer, options, cbs) {
  if (Given) return new Given(options, cbs);
  if (!tokenizeHtml || options.decodeEntities === false) {
    return new ScriptTokenizer(options, cbs);
  }
  return new NativeTokenizer(ScriptTokenizer, options, cbs);
}
