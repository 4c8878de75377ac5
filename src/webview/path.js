// Path constants of this platform. Defined with default attributes: read-only and hidden.
Object.defineProperty(window.__BRIDGE_INTERNALS__.plugins, "path", {
  value: { sep: "/", delimiter: ":" },
});
