/*
 * Gives a page's script its permission, clipboard, media, storage, keyboard, MIDI, pointer lock
 * and full screen members, and carries their calls to the browser and back. The script source
 * wraps a call in a promise and hands `Run` a kind, an argument and a callback. `Run` keeps the
 * callback in `waiting_` under a new id and sends the request with a reply handler that knows just
 * that id. The reply reaches `Answer`, which takes the entry out and calls it in its own world.
 * User activation skips this path and is returned directly. `Reset` drops the entries, the pending
 * replies and the interface together.
 */
#include "platform/blink/renderer/page_permissions.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

// The engine's permission type of full screen.
constexpr uint32_t kFullscreenType = 46;

// Tells the frame's document whether it is full screen now: what needs
// full screen (an orientation lock) asks the document, not a world.
void TellDocumentFullscreen(WebLocalFrame* frame, bool fullscreen) {
  // Fetched anew on each call, as a browser reply may arrive when the frame has no document; then
  // there is nobody to tell.
  PageDocument* document = frame->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  // Reached from a reply handler too, where no script is on the stack, so the handle scope and the
  // entered context have to be set up here.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  // Keeps an exception thrown by the realm's function from reaching the caller, which still has
  // the page's promise to answer.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document(),
                                 v8::Boolean::New(isolate, fullscreen)};
  // `IsEmpty()` merely consumes the result: a failed call changes nothing for the caller.
  document->realm()->Call("setDocumentFullscreen", 2, argv).IsEmpty();
}

// Made once per document with the native `call(kind, arg, callback)`; puts
// the members on the window's navigator and on Element.prototype.
constexpr char kPermissionsSource[] = R"((function(call) {
  'use strict';
  const REQUEST = 0, QUERY = 1, READ_TEXT = 2, WRITE_TEXT = 3, MEDIA = 4;
  const ENUMERATE_DEVICES = 5, EXIT_FULLSCREEN = 6, USER_ACTIVATION = 7;
  const ESTIMATE_STORAGE = 8, PERSISTENT_STORAGE = 7;
  const GRANTED = 0, DENIED = 1;
  const kStates = ['granted', 'denied', 'prompt'];
  // The page's names of what it may query, as the engine's types.
  const kQueryTypes = {
    'geolocation': 4, 'notifications': 3, 'push': 2, 'midi': 6,
    'camera': 9, 'microphone': 8, 'background-sync': 10,
    'accelerometer': 11, 'gyroscope': 11, 'magnetometer': 11,
    'ambient-light-sensor': 11, 'clipboard-read': 13,
    'payment-handler': 14, 'background-fetch': 15, 'idle-detection': 16,
    'periodic-background-sync': 17, 'screen-wake-lock': 18, 'nfc': 20,
    'clipboard-write': 21, 'storage-access': 24, 'window-management': 26,
    'local-fonts': 27, 'display-capture': 28, 'persistent-storage': 7,
    'keyboard-lock': 38, 'pointer-lock': 39,
  };
  const ask = (kind, arg) =>
      new Promise((resolve) => call(kind, arg, (...answer) => resolve(answer)));
  const refusal = (message) => new DOMException(message, 'NotAllowedError');
  const define = (target, name, value) => Object.defineProperty(
      target, name, {value, writable: true, configurable: true});
  const Base = typeof EventTarget === 'function' ? EventTarget : Object;

  class PermissionStatus extends Base {
    constructor(name, state) {
      super();
      Object.defineProperty(this, 'name', {value: name, enumerable: true});
      Object.defineProperty(this, 'state', {value: state, enumerable: true});
      this.onchange = null;
    }
  }
  class Permissions {
    query(descriptor) {
      if (descriptor === null || typeof descriptor !== 'object') {
        return Promise.reject(new TypeError(
            "Failed to execute 'query' on 'Permissions': parameter 1 is " +
            "not of type 'object'."));
      }
      if (descriptor.name === undefined) {
        return Promise.reject(new TypeError(
            "Failed to execute 'query' on 'Permissions': Failed to read " +
            "the 'name' property from 'PermissionDescriptor': Required " +
            'member is undefined.'));
      }
      const name = String(descriptor.name);
      if (!Object.prototype.hasOwnProperty.call(kQueryTypes, name)) {
        return Promise.reject(new TypeError(
            "Failed to execute 'query' on 'Permissions': Failed to read " +
            "the 'name' property from 'PermissionDescriptor': The provided " +
            `value '${name}' is not a valid enum value of type ` +
            'PermissionName.'));
      }
      const type = name === 'midi' && descriptor.sysex ? 1 : kQueryTypes[name];
      return ask(QUERY, type).then(([status]) =>
          new PermissionStatus(name, kStates[status] || 'denied'));
    }
  }
  class Clipboard extends Base {
    readText() {
      return ask(READ_TEXT).then(([status, text]) => {
        if (status !== GRANTED) throw refusal('Read permission denied.');
        return text;
      });
    }
    writeText(text) {
      if (arguments.length < 1) {
        return Promise.reject(new TypeError(
            "Failed to execute 'writeText' on 'Clipboard': 1 argument " +
            'required, but only 0 present.'));
      }
      return ask(WRITE_TEXT, String(text)).then(([status]) => {
        if (status !== GRANTED) throw refusal('Write permission denied.');
      });
    }
  }
  class Keyboard {
    lock() {
      return ask(REQUEST, 38).then(([status]) => {
        if (status !== GRANTED) throw refusal('Keyboard lock was refused.');
      });
    }
    unlock() {}
  }
  class MIDIAccess extends Base {
    constructor(sysexEnabled) {
      super();
      Object.defineProperty(this, 'inputs', {value: new Map()});
      Object.defineProperty(this, 'outputs', {value: new Map()});
      Object.defineProperty(this, 'sysexEnabled', {value: sysexEnabled});
      this.onstatechange = null;
    }
  }

  // The engine's media results a page hears as exceptions.
  const kMediaErrors = {
    1: ['NotAllowedError', 'Permission denied'],
    3: ['AbortError', 'Invalid state'],
    4: ['NotFoundError', 'Requested device not found'],
    12: ['NotSupportedError', 'Not supported'],
  };
  const kAudioTypes = [1, 3, 6, 8];
  class MediaStreamTrack extends Base {
    constructor(type, id, label) {
      super();
      Object.defineProperty(this, 'kind', {enumerable: true,
        value: kAudioTypes.includes(type) ? 'audio' : 'video'});
      Object.defineProperty(this, 'id', {value: id, enumerable: true});
      Object.defineProperty(this, 'label', {value: label, enumerable: true});
      this.enabled = true;
      this.readyState = 'live';
    }
    stop() { this.readyState = 'ended'; }
  }
  let streams = 0;
  class MediaStream extends Base {
    constructor(tracks) {
      super();
      Object.defineProperty(this, 'id', {value: `stream-${++streams}`});
      Object.defineProperty(this, 'tracks', {value: tracks});
    }
    getTracks() { return [...this.tracks]; }
    getAudioTracks() { return this.tracks.filter((t) => t.kind === 'audio'); }
    getVideoTracks() { return this.tracks.filter((t) => t.kind === 'video'); }
    get active() { return this.tracks.some((t) => t.readyState === 'live'); }
  }
  const capture = (audioType, videoType) =>
      ask(MEDIA, [audioType, videoType]).then(([result, devices]) => {
        if (result !== 0) {
          const [name, message] = kMediaErrors[result] ||
              ['NotSupportedError', 'Not supported'];
          throw new DOMException(message, name);
        }
        return new MediaStream(devices.split('\x1e').filter(Boolean)
            .map((device) => {
              const [type, id, label] = device.split('\n');
              return new MediaStreamTrack(Number(type), id, label);
            }));
      });
  class MediaDeviceInfo {
    constructor(kind, deviceId, label) {
      Object.defineProperty(this, 'deviceId', {value: deviceId, enumerable: true});
      Object.defineProperty(this, 'kind', {value: kind, enumerable: true});
      Object.defineProperty(this, 'label', {value: label, enumerable: true});
      Object.defineProperty(this, 'groupId', {value: '', enumerable: true});
    }
    toJSON() {
      const {deviceId, kind, label, groupId} = this;
      return {deviceId, kind, label, groupId};
    }
  }
  class MediaDevices extends Base {
    getUserMedia(constraints) {
      const audio = Boolean(constraints && constraints.audio);
      const video = Boolean(constraints && constraints.video);
      if (!audio && !video) {
        return Promise.reject(new TypeError(
            "Failed to execute 'getUserMedia' on 'MediaDevices': At least " +
            'one of audio and video must be requested'));
      }
      return capture(audio ? 1 : 0, video ? 2 : 0);
    }
    getDisplayMedia(constraints = {video: true}) {
      // Display capture always has video; audio only when asked.
      if (constraints && constraints.video === false) {
        return Promise.reject(new TypeError(
            "Failed to execute 'getDisplayMedia' on 'MediaDevices': video " +
            'must be requested'));
      }
      return capture(constraints && constraints.audio ? 8 : 0, 7);
    }
    enumerateDevices() {
      return ask(ENUMERATE_DEVICES).then(([, devices]) =>
          devices.split('\x1e').filter(Boolean).map((device) => {
            const [type, id, label] = device.split('\n');
            return new MediaDeviceInfo(
                type === '1' ? 'audioinput' : 'videoinput', id, label);
          }));
    }
  }

  class UserActivation {
    get hasBeenActive() {
      return (call(USER_ACTIVATION, 0, () => {}) & 1) !== 0;
    }
    get isActive() { return (call(USER_ACTIVATION, 0, () => {}) & 2) !== 0; }
  }
  // The origin's storage: usage from its stores, and whether they stay
  // when space runs short (the persistent-storage permission's answer).
  class StorageManager {
    estimate() {
      return ask(ESTIMATE_STORAGE).then(([status, text]) => {
        if (status !== GRANTED) {
          throw new TypeError("Failed to execute 'estimate' on " +
              "'StorageManager': The operation is not supported in this " +
              'context.');
        }
        const [usage, quota] = String(text).split(' ').map(Number);
        return {usage, quota};
      });
    }
    persisted() {
      return ask(QUERY, PERSISTENT_STORAGE).then(
          ([status]) => status === GRANTED);
    }
    persist() {
      return ask(REQUEST, PERSISTENT_STORAGE).then(
          ([status]) => status === GRANTED);
    }
  }
  const nav = globalThis.navigator;
  if (nav) {
    const storage = new StorageManager();
    Object.defineProperty(nav, 'storage',
                          {get: () => storage, configurable: true});
    const userActivation = new UserActivation();
    Object.defineProperty(nav, 'userActivation',
                          {get: () => userActivation, configurable: true});
    const mediaDevices = new MediaDevices();
    Object.defineProperty(nav, 'mediaDevices',
                          {get: () => mediaDevices, configurable: true});
    const permissions = new Permissions();
    const clipboard = new Clipboard();
    const keyboard = new Keyboard();
    Object.defineProperty(nav, 'permissions',
                          {get: () => permissions, configurable: true});
    Object.defineProperty(nav, 'clipboard',
                          {get: () => clipboard, configurable: true});
    Object.defineProperty(nav, 'keyboard',
                          {get: () => keyboard, configurable: true});
    define(nav, 'requestMIDIAccess', function requestMIDIAccess(options) {
      const sysex = Boolean(options && options.sysex);
      return ask(REQUEST, sysex ? 1 : 6).then(([status]) => {
        if (status !== GRANTED) throw refusal('MIDI access was refused.');
        return new MIDIAccess(sysex);
      });
    });
  }
  const fire = (type) => {
    if (typeof Event === 'function' && globalThis.document) {
      document.dispatchEvent(new Event(type, {bubbles: true}));
    }
  };
  const ElementClass = globalThis.Element;
  if (typeof ElementClass === 'function') {
    let fullscreenElement = null;
    let pointerLockElement = null;
    define(ElementClass.prototype, 'requestFullscreen',
           function requestFullscreen() {
      const element = this;
      return ask(REQUEST, 46).then(([status]) => {
        if (status !== GRANTED) {
          fire('fullscreenerror');
          throw new TypeError('Permissions check failed');
        }
        fullscreenElement = element;
        fire('fullscreenchange');
      });
    });
    define(ElementClass.prototype, 'requestPointerLock',
           function requestPointerLock() {
      const element = this;
      return ask(REQUEST, 39).then(([status]) => {
        if (status !== GRANTED) {
          fire('pointerlockerror');
          throw refusal('The pointer lock was refused.');
        }
        pointerLockElement = element;
        fire('pointerlockchange');
      });
    });
    const doc = globalThis.document;
    if (doc) {
      Object.defineProperty(doc, 'fullscreenElement',
                            {get: () => fullscreenElement, configurable: true});
      Object.defineProperty(doc, 'pointerLockElement',
                            {get: () => pointerLockElement, configurable: true});
      Object.defineProperty(doc, 'fullscreenEnabled',
                            {get: () => true, configurable: true});
      define(doc, 'exitFullscreen', function exitFullscreen() {
        if (!fullscreenElement) {
          return Promise.reject(new TypeError('Not in fullscreen mode'));
        }
        return ask(EXIT_FULLSCREEN).then(() => {
          fullscreenElement = null;
          fire('fullscreenchange');
        });
      });
      define(doc, 'exitPointerLock', function exitPointerLock() {
        if (pointerLockElement) {
          pointerLockElement = null;
          fire('pointerlockchange');
        }
      });
    }
  }
}))";

// The engine's result of a media request that is not supported.
constexpr uint32_t kMediaNotSupported = 12;

// Takes the length from `text`, so the bytes need no closing NUL and may contain one.
// `ToLocalChecked` ends the process if V8 can't make the string, so the text must stay below V8's
// string limit.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The devices of a media answer as the page's script splits them.
std::string JoinDevices(const std::vector<std::string>& devices) {
  // The separator goes between entries, not after them: "1\na\nMic" and "2\nb\nCam" become
  // "1\na\nMic", the byte 0x1e, then "2\nb\nCam". The script splits at 0x1e, then splits an entry
  // at its newlines into type, id and label. No devices give an empty string, which the script's
  // `filter(Boolean)` turns into an empty list.
  std::string joined;
  for (const std::string& device : devices) {
    // The parentheses matter: the separator is picked first and the device is appended in both
    // cases.
    joined += (joined.empty() ? "" : "\x1e") + device;
  }
  return joined;
}

}  // namespace

// Binds nothing yet; the browser interface waits for the first call that needs it.
PagePermissions::PagePermissions(WebLocalFrame* frame) : frame_(frame) {}

// `Reset` reads the isolate from the frame, so the frame must still be alive here.
PagePermissions::~PagePermissions() {
  Reset();
}

// Runs the script source in `context`, with `Run` as its native `call` and this object as the
// owner that `Run` finds again through `OwnerOfCell`. The cells land in `cells_`, which is what
// lets `Reset` cut those functions off later.
void PagePermissions::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // An exception from the installing script ends here and doesn't travel on to the code that set
  // up the context.
  v8::TryCatch try_catch(isolate);
  // Each world of the document gets members of its own; every call goes
  // to the one browser interface, which asks with the frame's origin.
  InstallScriptMembers(context, this, &PagePermissions::Run, kPermissionsSource,
                       &cells_);
}

// Also run by the destructor, so it has to work when nothing was installed or bound. `next_id_` is
// left as it is, so ids go on counting across documents instead of starting over.
void PagePermissions::Reset() {
  v8::Isolate* isolate = frame_->isolate();
  // Page functions can outlive this object; once their cells are cleared, `Run` gets no owner and
  // returns before touching any member.
  ClearScriptMemberCells(isolate, &cells_);
  // Replies still under way hold weak pointers, so after this their handlers see null and stop.
  // Without it, a late reply could run against an object that is already gone.
  weak_factory_.InvalidateWeakPtrs();
  // Drops the global handles to the callbacks and contexts, which would otherwise keep the old
  // document's worlds alive. The promises behind these calls stay unsettled.
  waiting_.clear();
  service_.reset();
}

void PagePermissions::WriteClipboardText(const std::string& text) {
  // No content settings client means no objection. The setting is tested before `EnsureService`,
  // so a refused write doesn't bind the interface. Unlike the page's `readText`, this path doesn't
  // look at user activation.
  if ((frame_->content_settings_client() &&
       !frame_->content_settings_client()->AllowWriteToClipboard()) ||
      !EnsureService()) {
    return;
  }
  // The interface wants a reply handler, so it gets an empty one; the status is dropped.
  service_->WriteClipboardText(text, base::BindOnce([](uint32_t) {}));
}

// Must come back true before `service_` is used. On false, `Run` answers the call with status 1
// and `WriteClipboardText` gives up.
bool PagePermissions::EnsureService() {
  return frame_->EnsureBrowserRemote(&service_);
}

// static
void PagePermissions::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The world whose function was called; it is stored with the callback so that the answer can
  // enter the same one.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* self = static_cast<PagePermissions*>(OwnerOfCell(info));
  // The types are checked before the casts below, which don't check them on their own. A call that
  // fails here returns undefined and its callback is never run. `info[1]` isn't tested, since its
  // type depends on the kind: a number, a string, a pair, or undefined for calls such as
  // `readText`.
  if (!self || info.Length() < 3 || !info[0]->IsUint32() ||
      !info[2]->IsFunction()) {
    return;
  }
  // The numbers are the script's constants from `REQUEST` = 0 to `ESTIMATE_STORAGE` = 8, so the
  // order of the `Call` enumerators must match them. A number beyond these, say 9, matches no case
  // and ends at the answer after the switch.
  const auto call = static_cast<Call>(info[0].As<v8::Uint32>()->Value());
  WebLocalFrame* frame = self->frame_;
  // The script's getters need the value at once and can't wait for a promise, so this returns
  // before an id is taken and leaves no entry in `waiting_`.
  if (call == Call::kUserActivation) {
    // Bit 0 is sticky and bit 1 is transient activation. With both set the result is 3:
    // `hasBeenActive` tests 3 & 1 and `isActive` tests 3 & 2, so both are true. With sticky alone
    // it is 1, and `isActive` is false.
    info.GetReturnValue().Set(
        static_cast<uint32_t>((frame->HasStickyUserActivation() ? 1 : 0) |
                              (frame->HasTransientUserActivation() ? 2 : 0)));
    return;
  }
  // From here on the call owns an entry in `waiting_`, and `Answer` with this id is what settles
  // the page's promise and removes the entry.
  const uint32_t id = self->next_id_++;
  Waiting& waiting = self->waiting_[id];
  // Global handles, because the local ones in `info` end when this function returns, while the
  // reply may come much later.
  waiting.callback.Reset(isolate, info[2].As<v8::Function>());
  waiting.context.Reset(isolate, context);
  if (!self->EnsureService()) {
    // Answered before `call` has returned. That is fine for the script: its callback just resolves
    // the promise, and the `then` handlers run later as microtasks. Status 1 is the script's
    // `DENIED`, and for media it reads as "Permission denied".
    self->Answer(id, 1, std::string());
    return;
  }
  // The shared handler for calls whose reply is a bare status: request, query, write and leaving
  // full screen. The kinds that return text or devices bind their own handlers below.
  auto status_answer = base::BindOnce(
      [](base::WeakPtr<PagePermissions> self, uint32_t id, uint32_t status) {
        // Null once `Reset` has run, and then the entry for `id` is gone as well.
        if (self) {
          self->Answer(id, status, std::string());
        }
      },
      self->weak_factory_.GetWeakPtr(), id);
  switch (call) {
    case Call::kRequest:
    case Call::kQuery: {
      uint32_t type = 0;
      // A type that isn't an unsigned number counts as denied, without asking the browser.
      if (!info[1]->IsUint32()) {
        self->Answer(id, 1, std::string());
        return;
      }
      // The script has already mapped the name to a number: `query({name: 'midi'})` arrives as 6,
      // and as 1 when `sysex` is set. Numbers aren't checked here but passed on as they are.
      type = info[1].As<v8::Uint32>()->Value();
      // The script's `requestFullscreen` sends 46 as a literal, so it and `kFullscreenType` have
      // to change together. Querying the same type goes the ordinary way, as it doesn't put the
      // document in full screen.
      if (call == Call::kRequest && type == kFullscreenType) {
        // The document is full screen before the page's promise settles.
        status_answer = base::BindOnce(
            [](base::WeakPtr<PagePermissions> self, uint32_t id,
               uint32_t status) {
              if (!self) {
                return;
              }
              // Status 0 is the script's `GRANTED`. On any other status the document isn't told,
              // and `requestFullscreen` fires `fullscreenerror` and rejects.
              if (status == 0) {
                TellDocumentFullscreen(self->frame_, true);
              }
              // Comes second: this resolves the promise whose handler sets `fullscreenElement` and
              // fires `fullscreenchange`, and listeners to that event may ask for an orientation
              // lock.
              self->Answer(id, status, std::string());
            },
            self->weak_factory_.GetWeakPtr(), id);
      }
      // Both kinds send the same type and share the handler; they differ in the browser method
      // called. `storage.persist()` requests type 7, for example, while `storage.persisted()`
      // queries it.
      if (call == Call::kRequest) {
        self->service_->RequestPermission(type, std::move(status_answer));
      } else {
        self->service_->QueryPermission(type, std::move(status_answer));
      }
      return;
    }
    case Call::kReadText:
      // Only after the user's activation, and as the embedder allows.
      if (!frame->HasTransientUserActivation() ||
          (frame->content_settings_client() &&
           !frame->content_settings_client()->AllowReadFromClipboard())) {
        // Refused without a message to the browser; the script turns a status other than 0 into a
        // `NotAllowedError`.
        self->Answer(id, 1, std::string());
        return;
      }
      // Needs a handler of its own, since `status_answer` would pass on an empty text and lose
      // what was read.
      self->service_->ReadClipboardText(base::BindOnce(
          [](base::WeakPtr<PagePermissions> self, uint32_t id, uint32_t status,
             const std::string& text) {
            if (self) {
              self->Answer(id, status, text);
            }
          },
          self->weak_factory_.GetWeakPtr(), id));
      return;
    case Call::kMedia: {
      // The argument is the pair of audio and video types, with 0 for a kind that wasn't asked
      // for: `getUserMedia({audio: true})` sends [1, 0], and `getDisplayMedia()` sends [0, 7].
      v8::Local<v8::Value> audio;
      v8::Local<v8::Value> video;
      // The array test guards the casts after it, and reading an element can fail, which leaves an
      // empty handle; the order of the conditions keeps `audio` and `video` from being used before
      // they are set.
      if (!info[1]->IsArray() ||
          !info[1].As<v8::Array>()->Get(context, 0).ToLocal(&audio) ||
          !info[1].As<v8::Array>()->Get(context, 1).ToLocal(&video) ||
          !audio->IsUint32() || !video->IsUint32()) {
        // Media results have their own numbers, so the usual 1 would tell the page "Permission
        // denied". 12 is what the script's `kMediaErrors` maps to `NotSupportedError`.
        self->Answer(id, kMediaNotSupported, std::string());
        return;
      }
      self->service_->RequestMedia(
          audio.As<v8::Uint32>()->Value(), video.As<v8::Uint32>()->Value(),
          base::BindOnce(
              [](base::WeakPtr<PagePermissions> self, uint32_t id,
                 uint32_t result, const std::vector<std::string>& devices) {
                if (!self) {
                  return;
                }
                // The list travels as one string because `Answer` carries a single text. The
                // script looks at the devices if `result` is 0 and otherwise throws the matching
                // exception.
                self->Answer(id, result, JoinDevices(devices));
              },
              self->weak_factory_.GetWeakPtr(), id));
      return;
    }
    case Call::kEnumerateDevices:
      // The script ignores the status here and reads the text alone, so a refusal with no devices
      // resolves to an empty list and not to a rejection. Type 1 becomes `audioinput`, other types
      // `videoinput`.
      self->service_->EnumerateDevices(base::BindOnce(
          [](base::WeakPtr<PagePermissions> self, uint32_t id, uint32_t result,
             const std::vector<std::string>& devices) {
            if (!self) {
              return;
            }
            self->Answer(id, result, JoinDevices(devices));
          },
          self->weak_factory_.GetWeakPtr(), id));
      return;
    case Call::kExitFullscreen:
      // The reverse of entering: the document is told before the browser is asked and doesn't
      // depend on its reply. The script ignores the status too and clears `fullscreenElement`
      // whenever the answer comes.
      TellDocumentFullscreen(frame, false);
      self->service_->ExitFullscreen(std::move(status_answer));
      return;
    case Call::kEstimateStorage:
      // The text holds usage and quota parted by a space: "1024 4096" becomes {usage: 1024, quota:
      // 4096}. A status other than 0 makes the script throw a `TypeError` and leave the text
      // unread.
      self->service_->EstimateStorage(base::BindOnce(
          [](base::WeakPtr<PagePermissions> self, uint32_t id, uint32_t status,
             const std::string& text) {
            if (self) {
              self->Answer(id, status, text);
            }
          },
          self->weak_factory_.GetWeakPtr(), id));
      return;
    // Returned above before an id was taken; the case is here so that the switch names each
    // `Call`.
    case Call::kUserActivation:
      break;
    case Call::kWriteText: {
      // Tested before the argument is looked at, so a refused write converts no text.
      if (frame->content_settings_client() &&
          !frame->content_settings_client()->AllowWriteToClipboard()) {
        self->Answer(id, 1, std::string());
        return;
      }
      v8::Local<v8::String> text;
      if (!info[1]->ToString(context).ToLocal(&text)) {
        return;
      }
      // The pointer is null if the conversion fails, and the length is then 0, so an empty string
      // is written. Passing the length keeps text after an embedded NUL, which a plain C string
      // would cut off.
      v8::String::Utf8Value utf8(isolate, text);
      self->service_->WriteClipboardText(
          std::string(*utf8 ? *utf8 : "", utf8.length()),
          std::move(status_answer));
      return;
    }
  }
  // Reached by a number that is no `Call`; answering denied settles the promise and frees the
  // entry.
  self->Answer(id, 1, std::string());
}

// Settles one waiting call. An id that was already answered or was dropped by `Reset` isn't found
// and is ignored, so a callback runs at most once.
void PagePermissions::Answer(uint32_t id,
                             uint32_t status,
                             const std::string& text) {
  auto found = waiting_.find(id);
  if (found == waiting_.end()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // Both handles are taken out before the entry is erased, as `found` can't be used after that.
  v8::Local<v8::Function> callback = found->second.callback.Get(isolate);
  v8::Local<v8::Context> context = found->second.context.Get(isolate);
  // Erased before the callback runs, because script may call back into `Run` or have the document
  // torn down, which clears `waiting_`. By then this call relies on its local handles alone.
  waiting_.erase(found);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The script gathers these two values into one array, [status, text]. A read answered with 0 and
  // "hi" makes `readText` resolve to "hi"; with 1 it rejects, whatever the text.
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate, status),
                                 V8Text(isolate, text)};
  // What the page's promise then does is the page's own.
  if (callback->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    return;
  }
}

}  // namespace blink
