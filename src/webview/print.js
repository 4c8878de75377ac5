// Printing goes through the native print panel, which prints the whole web view.
window.print = function () {
  return window.__BRIDGE_INTERNALS__.invoke("plugin:webview|print");
};
