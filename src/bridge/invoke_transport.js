// The transport behind __BRIDGE_INTERNALS__.postMessage. It holds the invoke key, which page script
// must never read: the key lives only in this closure, every builtin used at call time is captured
// now (before page script can replace it), objects that carry the key have no prototype (so setters
// or getters that page script adds to Object.prototype never see them), and values are told apart
// by internal slots rather than `instanceof` (which would hand them to a page-defined hasInstance).
(function (invokeKey) {
  "use strict";
  const internals = window.__BRIDGE_INTERNALS__;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const callFunction = uncurry(Function.prototype.call);
  const getter = (prototype, name) => uncurry(Object.getOwnPropertyDescriptor(prototype, name).get);

  const defineProperty = Object.defineProperty;
  const getPrototypeOf = Object.getPrototypeOf;
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const objectKeys = Object.keys;
  const stringify = JSON.stringify;
  const arrayFrom = Array.from;
  const isView = ArrayBuffer.isView;
  const Uint8ArrayType = Uint8Array;
  const ErrorType = Error;
  const stringOf = String;
  const encodeComponent = encodeURIComponent;
  const toLowerCase = uncurry(String.prototype.toLowerCase);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const mapSize = getter(Map.prototype, "size");
  const mapForEach = uncurry(Map.prototype.forEach);
  const headersForEach = uncurry(Headers.prototype.forEach);
  const headersGet = uncurry(Headers.prototype.get);
  const bufferByteLength = getter(ArrayBuffer.prototype, "byteLength");
  const typedArrayTag = getter(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag);
  const responseHeaders = getter(Response.prototype, "headers");
  const responseJson = uncurry(Response.prototype.json);
  const responseText = uncurry(Response.prototype.text);
  const responseArrayBuffer = uncurry(Response.prototype.arrayBuffer);
  const fetchRequest = window.fetch.bind(window);
  const warn = console.warn.bind(console);
  // The app's frozen `ipc` handler of this document; it tells the app which document posted.
  const postToHandler = window.ipc && typeof window.ipc.postMessage === "function" ? window.ipc.postMessage : null;

  let schemeFailed = false;

  // Plain objects and arrays, which most values are, skip the brand checks below: a throw and
  // catch costs several microseconds, a call makes several.
  function isPlain(value) {
    const prototype = getPrototypeOf(value);
    return prototype === ObjectPrototype || prototype === ArrayPrototype || prototype === null;
  }

  // Brand checks through internal slots: the captured getter throws for anything else.
  function hasBrand(slotGetter, value) {
    if (isPlain(value)) return false;
    try {
      slotGetter(value);
      return true;
    } catch (_) {
      return false;
    }
  }
  const isMap = (value) => hasBrand(mapSize, value);
  const isArrayBuffer = (value) => hasBrand(bufferByteLength, value);
  const isHeaders = (value) => hasBrand((headers) => headersGet(headers, "x"), value);

  // JSON.stringify replacer: the value-by-value conversion both transports share.
  function toIpcValue(_key, value) {
    if (value === null || typeof value !== "object") return value;
    if (isPlain(value)) {
      const convert = value.__BRIDGE_TO_IPC_KEY__;
      return typeof convert === "function" ? callFunction(convert, value) : value;
    }
    if (isMap(value)) {
      const entries = { __proto__: null };
      mapForEach(value, (entry, name) => {
        entries[stringOf(name)] = entry;
      });
      return entries;
    }
    if (typedArrayTag(value) === "Uint8Array") return arrayFrom(value);
    if (isArrayBuffer(value)) return arrayFrom(new Uint8ArrayType(value));
    const convert = value.__BRIDGE_TO_IPC_KEY__;
    if (typeof convert === "function") return callFunction(convert, value);
    return value;
  }

  // The options' extra headers as text, whatever form the page gave them in.
  function extraHeaders(source) {
    const headers = { __proto__: null };
    if (source === null || typeof source !== "object") return headers;
    if (isHeaders(source)) {
      headersForEach(source, (value, name) => {
        headers[name] = value;
      });
    } else if (isMap(source)) {
      mapForEach(source, (value, name) => {
        headers[stringOf(name)] = stringOf(value);
      });
    } else {
      const names = objectKeys(source);
      for (let i = 0; i < names.length; i++) headers[names[i]] = stringOf(source[names[i]]);
    }
    return headers;
  }

  // Sets a header, dropping any of the same name in another letter case.
  function setHeader(headers, name, value) {
    const wanted = toLowerCase(name);
    const names = objectKeys(headers);
    for (let i = 0; i < names.length; i++) {
      if (toLowerCase(names[i]) === wanted) delete headers[names[i]];
    }
    headers[name] = value;
  }

  function schemeRequest(call) {
    const payload = call.payload;
    let body = payload;
    let contentType = "application/octet-stream";
    // Only binary data travels as raw bytes; a plain array is JSON, as over the message handler.
    if (!isView(payload) && (payload === null || typeof payload !== "object" || !isArrayBuffer(payload))) {
      body = stringify(payload, toIpcValue);
      contentType = "application/json";
    }
    const extra = call.options !== null && typeof call.options === "object" ? call.options.headers : null;
    let headers;
    if (extra === null || extra === undefined) {
      headers = { __proto__: null, "Content-Type": contentType, "Bridge-Callback": stringOf(call.callback),
                  "Bridge-Error": stringOf(call.error), "Bridge-Invoke-Key": invokeKey };
    } else {
      headers = extraHeaders(extra);
      setHeader(headers, "Content-Type", contentType);
      setHeader(headers, "Bridge-Callback", stringOf(call.callback));
      setHeader(headers, "Bridge-Error", stringOf(call.error));
      setHeader(headers, "Bridge-Invoke-Key", invokeKey);
    }
    return { __proto__: null, method: "POST", body, headers };
  }

  function sendByHandler(call) {
    if (postToHandler === null) throw new ErrorType("the ipc message handler is not available");
    const options = { __proto__: null };
    const given = call.options !== null && typeof call.options === "object" ? call.options : null;
    if (given !== null) {
      const names = objectKeys(given);
      for (let i = 0; i < names.length; i++) options[names[i]] = given[names[i]];
    }
    options.headers = extraHeaders(given !== null ? given.headers : null);
    options.customProtocolIpcBlocked = schemeFailed;
    // The key comes first: the app compares it before it parses anything.
    const envelope = {
      __proto__: null,
      __BRIDGE_INVOKE_KEY__: invokeKey,
      cmd: call.cmd,
      callback: call.callback,
      error: call.error,
      payload: call.payload,
      options,
    };
    postToHandler(stringify(envelope, toIpcValue));
  }

  async function sendByScheme(call, request) {
    let id;
    let value;
    try {
      const response = await fetchRequest("ipc://localhost/" + encodeComponent(call.cmd), request);
      const headers = responseHeaders(response);
      id = headersGet(headers, "Bridge-Response") === "ok" ? call.callback : call.error;
      const type = headersGet(headers, "Content-Type") || "";
      const comma = indexOf(type, ",");
      const essence = comma < 0 ? type : slice(type, 0, comma);
      if (essence === "application/json") value = await responseJson(response);
      else if (essence === "text/plain") value = await responseText(response);
      else value = await responseArrayBuffer(response);
    } catch (failure) {
      warn("Bridge scheme request failed; this page uses the ipc message handler from now on.", failure);
      schemeFailed = true;
      sendByHandler(call);
      return;
    }
    internals.runCallback(id, value);
  }

  function postMessage(message) {
    const call = {
      __proto__: null,
      cmd: stringOf(message.cmd),
      callback: message.callback,
      error: message.error,
      payload: message.payload,
      options: message.options,
    };
    if (schemeFailed) return sendByHandler(call);
    sendByScheme(call, schemeRequest(call));
  }

  defineProperty(internals, "postMessage", { value: postMessage });
})(__MORVANE_INVOKE_KEY__);
