// The window's `navigator`: what the browser tells the page of itself and
// of the machine, kept per window by the host (`setNavigator`), and the
// network state, whose changes fire `online` and `offline` at the window.
import { Event } from 'linkedom';

const kFacts = Symbol('facts');

const kDefaults = {
  userAgent: '',
  languages: ['en-US'],
  platform: 'Linux x86_64',
  hardwareConcurrency: 1,
  onLine: true,
};

export class Navigator {
  get userAgent() { return this[kFacts].userAgent; }
  get appVersion() { return this[kFacts].userAgent.replace(/^Mozilla\//, ''); }
  get appName() { return 'Netscape'; }
  get appCodeName() { return 'Mozilla'; }
  get product() { return 'Gecko'; }
  get productSub() { return '20030107'; }
  get vendor() { return ''; }
  get vendorSub() { return ''; }
  get language() { return this[kFacts].languages[0] || 'en-US'; }
  get languages() { return Object.freeze([...this[kFacts].languages]); }
  get platform() { return this[kFacts].platform; }
  get hardwareConcurrency() { return this[kFacts].hardwareConcurrency; }
  get onLine() { return this[kFacts].onLine; }
  get cookieEnabled() { return true; }
  get webdriver() { return false; }
  get maxTouchPoints() { return 0; }
  get pdfViewerEnabled() { return false; }
  javaEnabled() { return false; }
}

export function makeNavigator() {
  const navigator = Object.create(Navigator.prototype);
  navigator[kFacts] = { ...kDefaults };
  return navigator;
}

// Takes the facts the host knows (any of the defaults' names); a change
// of `onLine` after the first facts fires `online` or `offline` at
// `window`.
export function updateNavigator(navigator, window, facts) {
  const own = navigator[kFacts];
  const wasOnLine = own.told ? own.onLine : facts.onLine;
  own.told = true;
  if (typeof facts.userAgent === 'string') own.userAgent = facts.userAgent;
  if (Array.isArray(facts.languages) && facts.languages.length) {
    own.languages = facts.languages.map(String);
  }
  if (typeof facts.platform === 'string') own.platform = facts.platform;
  if (facts.hardwareConcurrency > 0) {
    own.hardwareConcurrency = Math.floor(facts.hardwareConcurrency);
  }
  if (typeof facts.onLine === 'boolean') own.onLine = facts.onLine;
  if (own.onLine !== wasOnLine && window) {
    window.dispatchEvent(new Event(own.onLine ? 'online' : 'offline'));
  }
}
