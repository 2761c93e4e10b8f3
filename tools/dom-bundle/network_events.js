// The events of a page's network objects: a request's progress and a
// socket's close.
import { Event } from 'linkedom';

export class ProgressEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.lengthComputable = !!init.lengthComputable;
    this.loaded = Number(init.loaded ?? 0);
    this.total = Number(init.total ?? 0);
  }
}

export class CloseEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.wasClean = !!init.wasClean;
    this.code = Number(init.code ?? 0) & 0xffff;
    this.reason = String(init.reason ?? '');
  }
}
