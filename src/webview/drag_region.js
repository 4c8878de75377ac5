// Lets page elements marked with data-bridge-drag-region move the window like a title bar, and
// zoom it on a double click. Clickable elements keep their clicks unless they are marked.
const ATTRIBUTE = "data-bridge-drag-region";
const CLICKABLE_TAGS = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
const CLICKABLE_ROLES = new Set([
  "button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option",
]);

function isClickable(element) {
  if (CLICKABLE_TAGS.has(element.tagName)) return true;
  const editable = element.getAttribute("contenteditable");
  if (editable !== null && editable !== "false") return true;
  const tabindex = element.getAttribute("tabindex");
  if (tabindex !== null && tabindex !== "-1") return true;
  return CLICKABLE_ROLES.has(element.getAttribute("role"));
}

// Walks from the clicked element up to the root, through shadow roots, and lets the nearest
// element that decides anything decide.
function inDragRegion(event) {
  const path = event.composedPath();
  for (let i = 0; i < path.length; i++) {
    const element = path[i];
    if (!(element instanceof Element)) continue;
    const value = element.getAttribute(ATTRIBUTE);
    if (value === "deep") return true;
    if (value === "false") return false;
    if (value === "" || value === "true") {
      if (i === 0) return true;  // only clicks on the element itself, not on its children
      continue;  // marked, so not blocking as a clickable element either
    }
    // Any other value means nothing: the element counts as if unmarked.
    if (isClickable(element)) return false;
  }
  return false;
}

function invoke(command) {
  // A refusal is left unhandled on purpose: there is nothing the page could do about it.
  return window.__BRIDGE_INTERNALS__.invoke(command);
}

let zoomOrigin = null;

document.addEventListener("mousedown", (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
  if (!inDragRegion(event)) return;
  if (event.detail === 2) {
    // Zoom on mouse-up, and only if the pointer stayed put: a moved double click is a drag.
    zoomOrigin = { x: event.clientX, y: event.clientY };
    return;
  }
  zoomOrigin = null;
  event.preventDefault();
  event.stopPropagation();
  invoke("plugin:window|start_dragging");
});

document.addEventListener("mouseup", (event) => {
  if (event.button !== 0 || event.detail !== 2) return;
  const origin = zoomOrigin;
  zoomOrigin = null;
  if (origin === null || origin.x !== event.clientX || origin.y !== event.clientY) return;
  if (inDragRegion(event)) invoke("plugin:window|internal_toggle_maximize");
});
