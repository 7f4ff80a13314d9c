// The window runs this before any page script, once its placeholders are filled by the host
// (bridge_script.cpp) with this launch's keys, bounds and names. Everything the bridge needs is
// captured before any page script runs, so a page that later replaces JSON, Reflect or Promise
// methods never sees the secret.
(() => {
  "use strict";
  const secret = "@SECRET@";
  const eventKey = "@EVENT_KEY@";
  const bodyKey = "@BODY_KEY@";
  const messageHandlers = window.webkit && window.webkit.messageHandlers;
  const handler = messageHandlers && messageHandlers["@HANDLER@"];
  if (!handler) return;
  const post = handler.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const then = Promise.prototype.then;
  const NativePromise = Promise;
  const freeze = Object.freeze;
  const create = Object.create;
  const keysOf = Object.keys;
  const isArray = Array.isArray;
  const defineProperty = Object.defineProperty;
  const listeners = Object.create(null);
  const fetchBytes = window.fetch;
  const responseText = Response.prototype.text;
  const encodeArgs = encodeURIComponent;
  const byteLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get;
  const resizableOf = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "resizable");
  const isResizable = resizableOf ? resizableOf.get : null;
  const maxBytes = Number("@MAX_BYTES@");
  const maxBytesArgs = Number("@MAX_BYTES_ARGS@");
  const isWellFormed = String.prototype.isWellFormed;
  const toWellFormed = String.prototype.toWellFormed;
  const maxMessage = Number("@MAX_MESSAGE@");
  const Bytes = Uint8Array;
  const randomFill = crypto.getRandomValues;
  const randomSource = crypto;
  const addListener = EventTarget.prototype.addEventListener;

  // Every call names this document, so the host can refuse one that comes after the load that
  // replaced it. Made here, before any page script: the page cannot choose or change it.
  const newDocumentId = () => {
    const bytes = new Bytes(16);
    apply(randomFill, randomSource, [bytes]);
    const digits = "0123456789abcdef";
    let id = "";
    for (let i = 0; i < 16; i += 1) id += digits[bytes[i] >> 4] + digits[bytes[i] & 15];
    return id;
  };
  let documentId = newDocumentId();
  // Registered before any page listener, so it runs first: a call from the page's own pagehide
  // or visibilitychange handler (or an unload one) never leaves the page. A page taken into the
  // back/forward cache runs no script while there, and one that comes back is a new life for the
  // host, whose load ended its uploads: it takes a fresh name.
  let leaving = false;
  apply(addListener, window, ["pagehide", () => { leaving = true; }, true]);
  apply(addListener, window, ["pageshow", () => {
    if (!leaving) return;
    documentId = newDocumentId();
    leaving = false;
  }, true]);

  // The host reads UTF-8: a lone surrogate becomes U+FFFD rather than failing the message.
  const wellFormed = (text) =>
    !isWellFormed || apply(isWellFormed, text, []) ? text : apply(toWellFormed, text, []);
  const field = (value) => ({ value, enumerable: true, writable: true, configurable: true });
  function wellFormedValue(name, value) {
    if (typeof value === "string") return wellFormed(value);
    if (value === null || typeof value !== "object" || isArray(value)) return value;
    const names = keysOf(value);
    let clean = true;
    for (let i = 0; i < names.length; i += 1) clean = clean && wellFormed(names[i]) === names[i];
    if (clean) return value;
    const copy = {};
    for (let i = 0; i < names.length; i += 1) {
      defineProperty(copy, wellFormed(names[i]), field(value[names[i]]));
    }
    return copy;
  }

  const settle = (text, resolve, reject) => {
    let answer;
    try {
      answer = parse(text);
    } catch {
      reject("bridge: unreadable answer");
      return;
    }
    if (answer[0] === true) resolve(answer[1]);
    else reject(String(answer[1]));
  };

  // Bytes travel as a request body to our own origin, never as text inside a message. Only an
  // ArrayBuffer is sent: the web view's host side cannot take a Blob or File body. The key goes
  // in a header of an object the page never sees (no prototype, so no getter of the page's runs).
  const sendBytes = (command, args, resolve, reject) => {
    if (args === null || typeof args !== "object") {
      reject("bridge: arguments are not JSON");
      return;
    }
    const bytes = args.bytes;
    let size;
    try {
      size = apply(byteLength, bytes, []);
    } catch {
      reject("bridge: bytes must be an ArrayBuffer");
      return;
    }
    // The web view sends a resizable buffer as the text "[object ArrayBuffer]".
    if (isResizable && apply(isResizable, bytes, [])) {
      reject("bridge: bytes must be an ArrayBuffer of fixed length");
      return;
    }
    // Refused before the web view copies the body to the host, which it would hold on to.
    if (size > maxBytes) {
      reject("upload: chunk too large");
      return;
    }
    // The web view sends no body at all for an empty one.
    if (size === 0) {
      reject("upload: empty chunk");
      return;
    }
    const rest = create(null);
    const names = keysOf(args);
    for (let i = 0; i < names.length; i += 1) {
      if (names[i] !== "bytes") defineProperty(rest, names[i], field(args[names[i]]));
    }
    let argsText;
    try {
      argsText = stringify(rest, wellFormedValue);
    } catch {
      reject("bridge: arguments are not JSON");
      return;
    }
    // UTF-16 units: at most the UTF-8 bytes the host counts, so the host checks again.
    if (typeof argsText !== "string" || argsText.length > maxBytesArgs) {
      reject(typeof argsText === "string" ? "bridge: arguments too large" : "bridge: arguments are not JSON");
      return;
    }
    const headers = create(null);
    headers["X-Veridex-Key"] = bodyKey;
    headers["X-Veridex-Document"] = documentId;
    const init = create(null);
    init.method = "POST";
    init.headers = headers;
    init.body = bytes;
    init.cache = "no-store";
    init.redirect = "error";
    let pending;
    try {
      // Relative to the page's own address; the page's policy lets nothing change its base.
      const url = "@BYTES_BASE@" + command + "?a=" + encodeArgs(argsText);
      pending = apply(fetchBytes, window, [url, init]);
    } catch {
      reject("bridge: host unavailable");
      return;
    }
    apply(then, pending, [
      (response) => apply(then, apply(responseText, response, []), [
        (text) => settle(text, resolve, reject),
        () => reject("bridge: host unavailable"),
      ]),
      () => reject("bridge: host unavailable"),
    ]);
  };

  const invoke = (command, args) => new NativePromise((resolve, reject) => {
    if (leaving) {
      reject("bridge: page unloading");
      return;
    }
    if (typeof command !== "string") {
      reject("bridge: command must be a string");
      return;
    }
    if (command === "upload_chunk") {
      sendBytes(command, args, resolve, reject);
      return;
    }
    let argsText;
    try {
      argsText = args === undefined ? "{}" : stringify(args, wellFormedValue);
    } catch {
      reject("bridge: arguments are not JSON");
      return;
    }
    if (typeof argsText !== "string") argsText = "null";
    const frame = '{"s":"' + secret + '","c":' + stringify(wellFormed(command)) + ',"d":"' + documentId +
      '","a":' + argsText + "}";
    // Measured here, before the web view copies it to the host.
    if (frame.length > maxMessage) {
      reject("bridge: message too large");
      return;
    }
    let pending;
    try {
      pending = apply(post, handler, [frame]);
    } catch {
      reject("bridge: host unavailable");
      return;
    }
    apply(then, pending, [
      (text) => settle(text, resolve, reject),
      () => reject("bridge: host unavailable"),
    ]);
  });

  // Events nobody listens for yet wait for the first listener: the host may raise one (a deep
  // link from a second launch) before the client has subscribed. Deep links always wait; other
  // events only while few are waiting.
  const held = [];
  const push = Array.prototype.push;
  const splice = Array.prototype.splice;
  const resolved = NativePromise.resolve();

  const deliver = (entry, payloadText) => {
    try {
      entry.handlerFn(parse(payloadText));
    } catch (error) {
      console.error(error);
    }
  };

  const listen = (event, handlerFn) => {
    if (typeof event !== "string" || typeof handlerFn !== "function") {
      throw new TypeError("bridge: listen needs an event name and a function");
    }
    const list = listeners[event] || (listeners[event] = []);
    const entry = { handlerFn };
    apply(push, list, [entry]);
    const waiting = [];
    for (let i = 0; i < held.length; ) {
      if (held[i].name === event) apply(push, waiting, apply(splice, held, [i, 1]));
      else i += 1;
    }
    if (waiting.length > 0) {
      apply(then, resolved, [() => {
        for (const item of waiting) deliver(entry, item.payloadText);
      }]);
    }
    return () => {
      const at = list.indexOf(entry);
      if (at >= 0) apply(splice, list, [at, 1]);
    };
  };

  const dispatch = (key, name, payloadText) => {
    if (key !== eventKey || typeof name !== "string") return false;
    const list = listeners[name];
    if (!list || list.length === 0) {
      if (name === "deep_link" || held.length < 64) apply(push, held, [{ name, payloadText }]);
      return true;
    }
    for (const entry of list.slice()) deliver(entry, payloadText);
    return true;
  };

  defineProperty(window, "veridexHost", {
    value: freeze({ invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
  defineProperty(window, "@DISPATCHER@", {
    value: freeze(dispatch),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
