// The page side of the bridge: callbacks, invoke, and the page half of the event system.
(function () {
  "use strict";
  const internals = window.__BRIDGE_INTERNALS__;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const defineProperty = Object.defineProperty;
  const define = (target, name, value) => defineProperty(target, name, { value });
  const freeze = Object.freeze;
  const PromiseType = Promise;
  const Uint32ArrayType = Uint32Array;
  const getRandomValues = crypto.getRandomValues.bind(crypto);
  const encodeComponent = encodeURIComponent;
  const mapGet = uncurry(Map.prototype.get);
  const mapHas = uncurry(Map.prototype.has);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const warn = console.warn.bind(console);

  define(internals, "__BRIDGE_PATTERN__", freeze({ pattern: "brownfield" }));

  const transport = internals.postMessage;
  const ipc = freeze(function ipc(message) {
    transport(message);
  });
  define(internals, "ipc", ipc);

  const callbacks = new Map();

  function randomId() {
    return getRandomValues(new Uint32ArrayType(1))[0];
  }

  function unregisterCallback(id) {
    mapDelete(callbacks, id);
  }

  function transformCallback(callback, once = false) {
    let id = randomId();
    while (mapHas(callbacks, id)) id = randomId();
    mapSet(callbacks, id, (value) => {
      if (once) unregisterCallback(id);
      if (typeof callback === "function") return callback(value);
    });
    return id;
  }

  function runCallback(id, value) {
    const callback = mapGet(callbacks, id);
    if (callback) return callback(value);
    warn(`[bridge] Couldn't find callback id ${id}. This happens when the page reloads while a command is still running.`);
  }

  function convertFileSrc(filePath, protocol = "asset") {
    return protocol + "://localhost/" + encodeComponent(filePath);
  }

  function invoke(cmd, payload = {}, options) {
    return new PromiseType((resolve, reject) => {
      const callback = transformCallback((value) => {
        resolve(value);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((value) => {
        reject(value);
        unregisterCallback(callback);
      }, true);
      try {
        ipc({ cmd, callback, error, payload, options });
      } catch (failure) {
        unregisterCallback(callback);
        unregisterCallback(error);
        throw failure;
      }
    });
  }

  define(internals, "transformCallback", transformCallback);
  define(internals, "unregisterCallback", unregisterCallback);
  define(internals, "runCallback", runCallback);
  define(internals, "callbacks", callbacks);
  define(internals, "convertFileSrc", convertFileSrc);
  define(internals, "invoke", invoke);

  // Page listeners are stored by the native side, per event name, in a registry without prototypes.
  function listenersOf(event) {
    const registry = window.__internal_unstable_listeners_object_id__;
    return registry ? registry[event] : undefined;
  }

  define(window, "__internal_unstable_listeners_function_id__", function (record, eventIds) {
    const listeners = listenersOf(record.event);
    if (!listeners) return;
    for (let i = 0; i < eventIds.length; i++) {
      const listener = listeners[eventIds[i]];
      if (!listener) continue;
      record.id = eventIds[i];
      runCallback(listener.handlerId, record);
    }
  });

  define(window, "__BRIDGE_EVENT_PLUGIN_INTERNALS__", freeze({
    unregisterListener(event, eventId) {
      const listeners = listenersOf(event);
      const listener = listeners ? listeners[eventId] : undefined;
      if (listener) unregisterCallback(listener.handlerId);
    },
  }));
})();
