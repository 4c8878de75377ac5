// Which window and web view show this page.
(function (windowLabel, webviewLabel) {
  "use strict";
  const metadata = Object.freeze({
    currentWindow: Object.freeze({ label: windowLabel }),
    currentWebview: Object.freeze({ label: webviewLabel }),
  });
  Object.defineProperty(window.__BRIDGE_INTERNALS__, "metadata", { value: metadata });
})(__MORVANE_WINDOW_LABEL__, __MORVANE_WEBVIEW_LABEL__);
