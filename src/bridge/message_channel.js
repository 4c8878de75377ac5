// window.ipc: the page's handle on the native "ipc" message handler, fixed before page script runs.
(function () {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.ipc) return;
  const post = handlers.ipc.postMessage.bind(handlers.ipc);
  const channel = Object.freeze({ postMessage: (text) => post(text) });
  Object.defineProperty(window, "ipc", { value: channel });
})();
