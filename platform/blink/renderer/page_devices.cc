/*
 * Puts serial, USB, HID and Bluetooth members on a page's navigator and carries their requests to
 * the browser. The script checks the page's options, writes them as JSON and calls the native with
 * a kind, that text and a callback. Run stores the callback under a new id and sends the request
 * through service_; the reply comes back with the id to Answer, which calls the callback and so
 * settles the page's promise. One document is served at a time: Reset, run by Install and the
 * destructor, drops whatever still waits.
 */
#include "platform/blink/renderer/page_devices.h"

#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

// Made once per document with the native `call(kind, options, callback)`;
// puts the members on the window's navigator. Options go as JSON; the
// browser checks them again.
constexpr char kDevicesSource[] = R"((function(call) {
  'use strict';
  const SERIAL_REQUEST = 0, SERIAL_PORTS = 1, USB_REQUEST = 2, USB_DEVICES = 3;
  const BLUETOOTH_REQUEST = 4, HID_REQUEST = 5, HID_DEVICES = 6;
  const HID_FORGET = 7, HID_NEXT_EVENT = 8;
  const FOUND = 0, NOT_FOUND = 1, REFUSED = 2;
  const {stringify, parse} = JSON;
  const ask = (kind, options) => new Promise((resolve) =>
      call(kind, stringify(options), (status, answer) =>
          resolve([status, answer ? parse(answer) : null])));
  const Base = typeof EventTarget === 'function' ? EventTarget : Object;
  const failure = (method, owner, message) => new TypeError(
      `Failed to execute '${method}' on '${owner}': ${message}`);
  const readonly = (target, values) => {
    for (const [name, value] of Object.entries(values)) {
      Object.defineProperty(target, name, {value, enumerable: true});
    }
  };
  // An unsigned short of the page's filter; throws for what is none.
  const idOf = (method, owner, value, name) => {
    const number = Number(value);
    if (!Number.isInteger(number) || number < 0 || number > 0xffff) {
      throw failure(method, owner,
                    `The '${name}' value ${value} is out of range.`);
    }
    return number;
  };
  const listOf = (method, owner, value, member, dictionary) => {
    if (value === undefined) return undefined;
    if (value === null || typeof value !== 'object' ||
        typeof value[Symbol.iterator] !== 'function') {
      throw failure(method, owner, `Failed to read the '${member}' ` +
                    `property from '${dictionary}': The provided value ` +
                    'cannot be converted to a sequence.');
    }
    return Array.from(value);
  };
  const refusal = () => new DOMException('Access denied.', 'SecurityError');

  // Serial ports: one object per port while the page holds it.
  const serialPorts = new Map();
  const portInfo = new WeakMap();
  class SerialPort extends Base {
    constructor(info) {
      super();
      portInfo.set(this, info);
    }
    getInfo() {
      const known = portInfo.get(this) || {};
      const info = {};
      for (const key of ['usbVendorId', 'usbProductId',
                         'bluetoothServiceClassId']) {
        if (known[key] !== undefined) info[key] = known[key];
      }
      return info;
    }
  }
  const serialPortOf = (info) => {
    let port = serialPorts.get(info.token);
    if (!port) {
      port = new SerialPort(info);
      serialPorts.set(info.token, port);
    }
    return port;
  };
  class Serial extends Base {
    requestPort(options = {}) {
      const M = 'requestPort', O = 'Serial';
      const request = {filters: [], allowedBluetoothServiceClassIds: []};
      try {
        if (options === null || typeof options !== 'object') {
          throw failure(M, O, "The provided value is not of type " +
                        "'SerialPortRequestOptions'.");
        }
        for (const filter of listOf(M, O, options.filters, 'filters',
                                    'SerialPortRequestOptions') || []) {
          const entry = {};
          if (filter === null || typeof filter !== 'object') {
            throw failure(M, O, 'A filter must be an object.');
          }
          if (filter.bluetoothServiceClassId !== undefined) {
            entry.bluetoothServiceClassId =
                String(filter.bluetoothServiceClassId);
          }
          if (filter.usbVendorId !== undefined) {
            entry.usbVendorId = idOf(M, O, filter.usbVendorId, 'usbVendorId');
          }
          if (filter.usbProductId !== undefined) {
            if (entry.usbVendorId === undefined) {
              throw failure(M, O, 'A filter containing a usbProductId must ' +
                            'also specify a usbVendorId.');
            }
            entry.usbProductId =
                idOf(M, O, filter.usbProductId, 'usbProductId');
          }
          if (Object.keys(entry).length === 0) {
            throw failure(M, O, 'A filter must provide a property to ' +
                          'filter by.');
          }
          request.filters.push(entry);
        }
        request.allowedBluetoothServiceClassIds = (listOf(M, O,
            options.allowedBluetoothServiceClassIds,
            'allowedBluetoothServiceClassIds', 'SerialPortRequestOptions') ||
            []).map(String);
      } catch (error) {
        return Promise.reject(error);
      }
      return ask(SERIAL_REQUEST, request).then(([status, port]) => {
        if (status === FOUND) return serialPortOf(port);
        if (status === REFUSED) throw refusal();
        throw new DOMException('No port selected by the user.',
                               'NotFoundError');
      });
    }
    getPorts() {
      return ask(SERIAL_PORTS, {}).then(([status, ports]) =>
          status === FOUND ? ports.map(serialPortOf) : []);
    }
  }

  const usbDevices = new Map();
  class USBDevice extends Base {
    constructor(info) {
      super();
      readonly(this, {
        vendorId: info.vendorId,
        productId: info.productId,
        productName: info.productName === undefined ? null : info.productName,
        manufacturerName: info.manufacturerName === undefined ?
            null : info.manufacturerName,
        serialNumber: info.serialNumber === undefined ?
            null : info.serialNumber,
      });
    }
  }
  const usbDeviceOf = (info) => {
    let device = usbDevices.get(info.guid);
    if (!device) {
      device = new USBDevice(info);
      usbDevices.set(info.guid, device);
    }
    return device;
  };
  const usbFilters = (M, O, value, member) =>
      (listOf(M, O, value, member, 'USBDeviceRequestOptions') || [])
          .map((filter) => {
        if (filter === null || typeof filter !== 'object') {
          throw failure(M, O, 'A filter must be an object.');
        }
        const entry = {};
        for (const [key, limit] of [['vendorId', 0xffff],
                                    ['productId', 0xffff],
                                    ['classCode', 0xff],
                                    ['subclassCode', 0xff],
                                    ['protocolCode', 0xff]]) {
          if (filter[key] === undefined) continue;
          const id = idOf(M, O, filter[key], key);
          if (id > limit) {
            throw failure(M, O, `The '${key}' value ${id} is out of range.`);
          }
          entry[key] = id;
        }
        if (filter.serialNumber !== undefined) {
          entry.serialNumber = String(filter.serialNumber);
        }
        if (entry.productId !== undefined && entry.vendorId === undefined) {
          throw failure(M, O, 'A filter containing a productId must also ' +
                        'contain a vendorId.');
        }
        if (entry.subclassCode !== undefined &&
            entry.classCode === undefined) {
          throw failure(M, O, 'A filter containing a subclassCode must ' +
                        'also contain a classCode.');
        }
        if (entry.protocolCode !== undefined &&
            entry.subclassCode === undefined) {
          throw failure(M, O, 'A filter containing a protocolCode must ' +
                        'also contain a subclassCode.');
        }
        return entry;
      });
  class USB extends Base {
    requestDevice(options) {
      const M = 'requestDevice', O = 'USB';
      let request;
      try {
        if (arguments.length < 1) {
          throw failure(M, O, '1 argument required, but only 0 present.');
        }
        if (options === null || typeof options !== 'object') {
          throw failure(M, O, "The provided value is not of type " +
                        "'USBDeviceRequestOptions'.");
        }
        if (options.filters === undefined) {
          throw failure(M, O, "Failed to read the 'filters' property from " +
                        "'USBDeviceRequestOptions': Required member is " +
                        'undefined.');
        }
        request = {
          filters: usbFilters(M, O, options.filters, 'filters'),
          exclusionFilters: usbFilters(M, O, options.exclusionFilters,
                                       'exclusionFilters'),
        };
      } catch (error) {
        return Promise.reject(error);
      }
      return ask(USB_REQUEST, request).then(([status, device]) => {
        if (status === FOUND) return usbDeviceOf(device);
        if (status === REFUSED) throw refusal();
        throw new DOMException('No device selected.', 'NotFoundError');
      });
    }
    getDevices() {
      return ask(USB_DEVICES, {}).then(([status, devices]) =>
          status === FOUND ? devices.map(usbDeviceOf) : []);
    }
  }

  // HID: one object per connected interface while the page holds it.
  const hidDevices = new Map();
  const hidInfo = new WeakMap();
  const frozen = (value) => {
    if (value && typeof value === 'object') {
      for (const member of Object.values(value)) frozen(member);
      Object.freeze(value);
    }
    return value;
  };
  class HIDDevice extends Base {
    constructor(info) {
      super();
      hidInfo.set(this, info);
      readonly(this, {
        vendorId: info.vendorId,
        productId: info.productId,
        productName: info.productName,
        collections: frozen(info.collections),
      });
      this.oninputreport = null;
    }
    get opened() { return false; }
    forget() {
      const info = hidInfo.get(this);
      return ask(HID_FORGET, {guid: info ? info.guid : ''})
          .then(() => { hidDevices.delete(info && info.guid); });
    }
  }
  const hidDeviceOf = (info) => {
    let device = hidDevices.get(info.guid);
    if (!device) {
      device = new HIDDevice(info);
      hidDevices.set(info.guid, device);
    }
    return device;
  };
  const EventClass = typeof Event === 'function' ? Event : null;
  class HIDConnectionEvent extends (EventClass || Object) {
    constructor(type, init) {
      super(type, init);
      readonly(this, {device: init && init.device});
    }
  }
  const hidFilters = (M, O, value, member) =>
      (listOf(M, O, value, member, 'HIDDeviceRequestOptions') || [])
          .map((filter) => {
        if (filter === null || typeof filter !== 'object') {
          throw failure(M, O, 'A filter must be an object.');
        }
        const entry = {};
        for (const key of ['vendorId', 'productId', 'usagePage', 'usage']) {
          if (filter[key] !== undefined) {
            entry[key] = idOf(M, O, filter[key], key);
          }
        }
        if (entry.productId !== undefined && entry.vendorId === undefined) {
          throw failure(M, O, 'A filter containing a productId must also ' +
                        'contain a vendorId.');
        }
        if (entry.usage !== undefined && entry.usagePage === undefined) {
          throw failure(M, O, 'A filter containing a usage must also ' +
                        'contain a usagePage.');
        }
        if (entry.vendorId === undefined && entry.usagePage === undefined) {
          throw failure(M, O, 'A filter must provide a property to ' +
                        'filter by.');
        }
        return entry;
      });
  let hidWatching = false;
  class HID extends Base {
    constructor() {
      super();
      let onconnect = null, ondisconnect = null;
      Object.defineProperties(this, {
        onconnect: {get: () => onconnect, set: (handler) => {
          onconnect = typeof handler === 'function' ? handler : null;
          if (onconnect) watchHid();
        }},
        ondisconnect: {get: () => ondisconnect, set: (handler) => {
          ondisconnect = typeof handler === 'function' ? handler : null;
          if (ondisconnect) watchHid();
        }},
      });
      // The handler attributes hear what listeners hear.
      if (typeof Base.prototype.addEventListener === 'function') {
        Base.prototype.addEventListener.call(this, 'connect',
            (event) => onconnect && onconnect.call(this, event));
        Base.prototype.addEventListener.call(this, 'disconnect',
            (event) => ondisconnect && ondisconnect.call(this, event));
      }
    }
    addEventListener(type, ...rest) {
      if (type === 'connect' || type === 'disconnect') watchHid();
      return super.addEventListener ?
          super.addEventListener(type, ...rest) : undefined;
    }
    requestDevice(options) {
      const M = 'requestDevice', O = 'HID';
      let request;
      try {
        if (arguments.length < 1) {
          throw failure(M, O, '1 argument required, but only 0 present.');
        }
        if (options === null || typeof options !== 'object') {
          throw failure(M, O, "The provided value is not of type " +
                        "'HIDDeviceRequestOptions'.");
        }
        if (options.filters === undefined) {
          throw failure(M, O, "Failed to read the 'filters' property from " +
                        "'HIDDeviceRequestOptions': Required member is " +
                        'undefined.');
        }
        request = {filters: hidFilters(M, O, options.filters, 'filters')};
        if (options.exclusionFilters !== undefined) {
          request.exclusionFilters = hidFilters(
              M, O, options.exclusionFilters, 'exclusionFilters');
          if (request.exclusionFilters.length === 0) {
            throw failure(M, O, "'exclusionFilters', if present, must " +
                          'contain at least one filter.');
          }
        }
      } catch (error) {
        return Promise.reject(error);
      }
      return ask(HID_REQUEST, request).then(([status, devices]) => {
        if (status === REFUSED) throw refusal();
        return status === FOUND ? devices.map(hidDeviceOf) : [];
      });
    }
    getDevices() {
      return ask(HID_DEVICES, {}).then(([status, devices]) =>
          status === FOUND ? devices.map(hidDeviceOf) : []);
    }
  }
  const hid = new HID();
  // Connects and disconnects come one answer at a time, each asking for
  // the next.
  const watchHid = () => {
    if (hidWatching) return;
    hidWatching = true;
    const next = () => ask(HID_NEXT_EVENT, {}).then(([status, event]) => {
      if (status !== FOUND) {
        hidWatching = false;
        return;
      }
      const device = hidDeviceOf(event.device);
      if (event.type === 'disconnect') hidDevices.delete(event.device.guid);
      if (EventClass && typeof hid.dispatchEvent === 'function') {
        hid.dispatchEvent(new HIDConnectionEvent(event.type, {device}));
      }
      next();
    });
    next();
  };

  class BluetoothDevice extends Base {
    constructor(info) {
      super();
      readonly(this, {id: info.id, name: info.name || null});
    }
  }
  // Service names a page may give instead of an id.
  const kServiceNames = {
    'generic_access': 0x1800, 'generic_attribute': 0x1801,
    'immediate_alert': 0x1802, 'link_loss': 0x1803, 'tx_power': 0x1804,
    'current_time': 0x1805, 'glucose': 0x1808,
    'health_thermometer': 0x1809, 'device_information': 0x180a,
    'heart_rate': 0x180d, 'battery_service': 0x180f,
    'blood_pressure': 0x1810, 'alert_notification': 0x1811,
    'human_interface_device': 0x1812, 'running_speed_and_cadence': 0x1814,
    'cycling_speed_and_cadence': 0x1816, 'environmental_sensing': 0x181a,
  };
  const kBaseUuid = '-0000-1000-8000-00805f9b34fb';
  const kUuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
  const serviceOf = (M, O, value) => {
    if (typeof value === 'number' && Number.isInteger(value) &&
        value >= 0 && value <= 0xffffffff) {
      return value.toString(16).padStart(8, '0') + kBaseUuid;
    }
    const text = String(value);
    if (kUuid.test(text)) return text;
    if (Object.prototype.hasOwnProperty.call(kServiceNames, text)) {
      return kServiceNames[text].toString(16).padStart(8, '0') + kBaseUuid;
    }
    throw failure(M, O, `Invalid Service name: '${text}'. It must be a ` +
        'valid UUID alias (e.g. 0x1234), UUID (lowercase hex characters ' +
        "e.g. '00001234-0000-1000-8000-00805f9b34fb'), or recognized " +
        'standard name of a GATT service, e.g. ' +
        "'alert_notification'.");
  };
  const utf8Length = (text) => {
    let bytes = 0;
    for (const character of text) {
      const code = character.codePointAt(0);
      bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
  };
  const bytesOf = (M, O, value, member) => {
    if (value === undefined) return undefined;
    let view = null;
    if (value instanceof ArrayBuffer) view = new Uint8Array(value);
    else if (ArrayBuffer.isView(value)) {
      view = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    if (!view) {
      throw failure(M, O, `Failed to read the '${member}' property from ` +
          "'BluetoothManufacturerDataFilterInit': The provided value is " +
          "not of type '(ArrayBuffer or ArrayBufferView)'.");
    }
    return Array.from(view);
  };
  const bluetoothFilterOf = (M, O, filter) => {
    if (filter === null || typeof filter !== 'object') {
      throw failure(M, O, 'A filter must restrict the devices in some way.');
    }
    const entry = {};
    if (filter.services !== undefined) {
      const services = listOf(M, O, filter.services, 'services',
                              'BluetoothLEScanFilterInit');
      if (services.length === 0) {
        throw failure(M, O, "'services', if present, must contain at " +
                      'least one service.');
      }
      entry.services = services.map((service) => serviceOf(M, O, service));
    }
    if (filter.name !== undefined) {
      entry.name = String(filter.name);
      if (utf8Length(entry.name) > 248) {
        throw failure(M, O, "A device name can't be longer than 248 bytes.");
      }
    }
    if (filter.namePrefix !== undefined) {
      entry.namePrefix = String(filter.namePrefix);
      if (entry.namePrefix.length === 0) {
        throw failure(M, O, "'namePrefix', if present, must be non-empty.");
      }
      if (utf8Length(entry.namePrefix) > 248) {
        throw failure(M, O, "A device name prefix can't be longer than " +
                      '248 bytes.');
      }
    }
    if (filter.manufacturerData !== undefined) {
      const data = listOf(M, O, filter.manufacturerData, 'manufacturerData',
                          'BluetoothLEScanFilterInit');
      if (data.length === 0) {
        throw failure(M, O, "'manufacturerData', if present, must be " +
                      'non-empty to filter devices.');
      }
      const seen = new Set();
      entry.manufacturerData = data.map((wanted) => {
        if (wanted === null || typeof wanted !== 'object' ||
            wanted.companyIdentifier === undefined) {
          throw failure(M, O, "Failed to read the 'companyIdentifier' " +
              "property from 'BluetoothManufacturerDataFilterInit': " +
              'Required member is undefined.');
        }
        const companyIdentifier = idOf(M, O, wanted.companyIdentifier,
                                       'companyIdentifier');
        if (seen.has(companyIdentifier)) {
          throw failure(M, O, "Company identifier '0x" +
              companyIdentifier.toString(16).padStart(4, '0') +
              "' already exists.");
        }
        seen.add(companyIdentifier);
        const dataPrefix = bytesOf(M, O, wanted.dataPrefix, 'dataPrefix');
        const mask = bytesOf(M, O, wanted.mask, 'mask');
        if (mask !== undefined &&
            mask.length !== (dataPrefix ? dataPrefix.length : 0)) {
          throw failure(M, O, "'dataPrefix' size does not match 'mask' " +
                        'size.');
        }
        const item = {companyIdentifier};
        if (dataPrefix) item.dataPrefix = dataPrefix;
        if (mask) item.mask = mask;
        return item;
      });
    }
    if (Object.keys(entry).length === 0) {
      throw failure(M, O, 'A filter must restrict the devices in some way.');
    }
    return entry;
  };
  class Bluetooth extends Base {
    requestDevice(options = {}) {
      const M = 'requestDevice', O = 'Bluetooth';
      const request = {};
      try {
        if (options === null || typeof options !== 'object') {
          throw failure(M, O, "The provided value is not of type " +
                        "'RequestDeviceOptions'.");
        }
        const all = Boolean(options.acceptAllDevices);
        if (all === (options.filters !== undefined)) {
          throw failure(M, O, "Either 'filters' should be present or " +
              "'acceptAllDevices' should be true, but not both.");
        }
        if (all) {
          request.acceptAllDevices = true;
        } else {
          const filters = listOf(M, O, options.filters, 'filters',
                                 'RequestDeviceOptions');
          if (filters.length === 0) {
            throw failure(M, O, "'filters' member must be non-empty to " +
                          'find any devices.');
          }
          request.filters = filters.map(
              (filter) => bluetoothFilterOf(M, O, filter));
        }
        request.optionalServices = (listOf(M, O, options.optionalServices,
            'optionalServices', 'RequestDeviceOptions') || [])
            .map((service) => serviceOf(M, O, service));
      } catch (error) {
        return Promise.reject(error);
      }
      return ask(BLUETOOTH_REQUEST, request).then(([status, device]) => {
        if (status === FOUND) return new BluetoothDevice(device);
        if (status === REFUSED) throw refusal();
        throw new DOMException('User cancelled the requestDevice() chooser.',
                               'NotFoundError');
      });
    }
  }

  const nav = globalThis.navigator;
  if (nav) {
    for (const [name, member] of [['serial', new Serial()],
                                  ['usb', new USB()],
                                  ['hid', hid],
                                  ['bluetooth', new Bluetooth()]]) {
      Object.defineProperty(nav, name, {get: () => member, configurable: true});
    }
  }
  for (const type of [Serial, SerialPort, USB, USBDevice, HID, HIDDevice,
                      HIDConnectionEvent, Bluetooth, BluetoothDevice]) {
    Object.defineProperty(globalThis, type.name,
                          {value: type, writable: true, configurable: true});
  }
}))";

// Makes a V8 string from UTF-8. The length is passed along because a string_view need not end in a
// NUL and may contain some. Bytes that are not valid UTF-8 turn into replacement characters.
// ToLocalChecked ends the process when no string can be made, which happens for text beyond V8's
// string length limit, so callers must keep to sizes well under that.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace

// Keeps the frame as a bare pointer and installs nothing yet. The frame must outlive this object,
// since even the destructor goes through Reset, which asks the frame for its isolate.
PageDevices::PageDevices(WebLocalFrame* frame) : frame_(frame) {}

PageDevices::~PageDevices() {
  // Script can keep the native function after this object is gone, so its cells have to be cleared
  // here; otherwise a later call would reach freed memory.
  Reset();
}

// Gives the members to the document behind `context` and ends service to the one before it. On
// failure nothing is reported to the caller: context_ simply stays empty, and Answer then delivers
// nothing.
void PageDevices::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // The script reads globalThis and navigator and defines its classes there, so the document's own
  // context has to be the current one.
  v8::Context::Scope context_scope(context);
  // An exception thrown while the script sets up its members stays here and does not reach whoever
  // calls Install.
  v8::TryCatch try_catch(isolate);
  // Must come before the script is installed, as cells_ is filled by that step and a later Reset
  // would cut off the new document's functions. It also empties context_, so a failed install
  // cannot leave the old document's context behind to be used for answers.
  Reset();
  // The source is a function expression taking the native `call`. Running it makes one Serial,
  // USB, HID and Bluetooth object each, served by getters on navigator when there is one, and puts
  // the classes on the global. Its maps from token or guid to port or device live in that run's
  // closure: within a document the same device gives the same object until it is forgotten or
  // disconnected, and nothing carries over to the next document.
  if (!InstallScriptMembers(context, this, &PageDevices::Run, kDevicesSource,
                            &cells_)) {
    return;
  }
  // Setting this last is early enough, since the script sends no request while it installs. The
  // HID constructor adds its own two listeners through the base class, and so does not start the
  // connection watch that the overridden addEventListener would start.
  context_.Reset(isolate, context);
}

// Cuts every tie to the current document: calls from its script, replies on their way, callbacks
// that wait, its context and the connection. Install also runs it when nothing was installed
// before, so each step has to cope with empty state.
void PageDevices::Reset() {
  v8::Isolate* isolate = frame_->isolate();
  // Breaks the link from the old script's function back to this object. Run tests for a missing
  // owner for this reason and ignores such calls.
  ClearScriptMemberCells(isolate, &cells_);
  // Replies still on their way hold weak pointers made before this point, and those now read as
  // null. Without it a late reply for the old document would still enter Answer. Requests made
  // after the next Install take new pointers.
  weak_factory_.InvalidateWeakPtrs();
  // The callbacks are dropped and not called, so promises of the leaving document stay pending and
  // none of its script runs from here. Letting go of the handles also lets V8 collect the
  // functions and what they refer to.
  waiting_.clear();
  // A global handle keeps the whole context alive, so holding on to it would keep the old
  // document's objects in memory.
  context_.Reset();
  // The next request asks the frame for a new connection. next_id_ is not set back, so ids go on
  // counting across documents and an old number does not soon stand for a new request.
  service_.reset();
}

// static
void PageDevices::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // V8 calls a static function, so the object comes from the cell tied to the function. The cast
  // relies on Install having passed `this` as the owner of that cell.
  auto* self = static_cast<PageDevices*>(OwnerOfCell(info));
  // The shape the script's `ask` sends: a kind from 0 to 8, options as JSON text, and a callback.
  // Anything else is dropped without an answer, so the callback is not called. The casts further
  // down depend on these checks.
  if (!self || info.Length() < 3 || !info[0]->IsUint32() ||
      !info[1]->IsString() || !info[2]->IsFunction()) {
    return;
  }
  // The id ties a reply to its callback, so replies may come in any order. With a HID event
  // request waiting as id 4, a port list asked for as id 5 can be answered first and still reach
  // its own promise. The counter is unsigned and wraps to 0 after 0xffffffff, so an id comes up
  // again just after 2^32 calls.
  const uint32_t id = self->next_id_++;
  // Stored before anything is sent, because the refusal below already looks the callback up by id.
  // A global handle is needed, since info's own handles end with this call and the reply comes
  // later.
  self->waiting_[id].Reset(isolate, info[2].As<v8::Function>());
  // Connects service_ when the document's first request comes, so a page that does not use these
  // members opens no connection.
  if (!self->frame_->EnsureBrowserRemote(&self->service_)) {
    // Answers at once, while the page's call is still running. The script compares the status with
    // its own REFUSED, 2, so the two constants must agree. Requests for a port or device then
    // reject with a SecurityError, the listing methods resolve to an empty array, and the HID
    // watch stops until a handler or listener is added again.
    self->Answer(id, mojom::PageDeviceService::kRefused, std::string());
    return;
  }
  v8::String::Utf8Value options(isolate, info[1]);
  // Sends the kind, the JSON as UTF-8 and a reply callback that carries the id. The text pointer
  // is null when the conversion failed; a std::string must not be built from null, so an empty
  // literal with length 0 takes its place. The lambda captures nothing: the weak pointer and the
  // id are bound as arguments in front of the two that the reply brings.
  self->service_->Call(info[0].As<v8::Uint32>()->Value(),
                       std::string(*options ? *options : "", options.length()),
                       base::BindOnce(
                           [](base::WeakPtr<PageDevices> self, uint32_t id,
                              uint32_t status, const std::string& answer) {
                             // Null once Reset has run or the object is gone; the reply is then
                             // dropped, as the callback it was meant for went with them.
                             if (self) {
                               self->Answer(id, status, answer);
                             }
                           },
                           self->weak_factory_.GetWeakPtr(), id));
}

// Hands one reply to the callback waiting under `id` and uses that entry up, so a second answer
// for the same id does nothing. Reached from a service reply and, for a refusal, straight from
// Run.
void PageDevices::Answer(uint32_t id,
                         uint32_t status,
                         const std::string& answer) {
  // Looked up with find, as operator[] would add an empty entry for an unknown id.
  auto found = waiting_.find(id);
  // There is no callback to call once the id was answered or cleared, and no context to call it in
  // after Reset or a failed Install.
  if (found == waiting_.end() || context_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  // A service reply arrives outside any script call, so no handle scope can be counted on. For a
  // refusal this one just nests inside the scope of the running call.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> callback = found->second.Get(isolate);
  // Removed before the call, while the local handle keeps the function alive. Calling it can run
  // page code that makes another request or leads to Reset; either changes waiting_, so the
  // iterator must not be needed afterwards.
  waiting_.erase(found);
  // The local handle keeps the context alive through the call even if Reset empties context_
  // meanwhile.
  v8::Local<v8::Context> context = context_.Get(isolate);
  v8::Context::Scope context_scope(context);
  // The script parses any answer that is not empty, so text that is not JSON throws there before
  // the promise is resolved. That exception ends here and the promise stays pending.
  v8::TryCatch try_catch(isolate);
  // In the order the script's callback takes them. Status 1 with an empty answer becomes [1,
  // null], which requestPort turns into a NotFoundError; status 0 with "[]" becomes [0, []], and
  // getPorts resolves to an empty array. A successful request needs an answer that is not empty,
  // as the script reads the port or device from it.
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate, status),
                                 V8Text(isolate, answer)};
  // What the page's promise then does is the page's own.
  if (callback->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    // Nothing after the call touches a member, which has to stay so: the page code it ran may have
    // changed this object's state. The exception, if there was one, is left to try_catch.
    return;
  }
}

}  // namespace blink
