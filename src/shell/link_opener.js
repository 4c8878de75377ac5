// Links that ask for a new browsing context go to the system's default handlers instead of
// the web view. The nearest anchor around the click alone decides.
const externalSchemes = ['http://', 'https://', 'mailto:', 'tel:'];

function qualifies(anchor) {
  const address = anchor.href;
  return typeof address === 'string' && address !== '' &&
    externalSchemes.some((scheme) => address.startsWith(scheme)) &&
    anchor.target === '_blank';
}

function openExternalLink(event) {
  for (let node = event.target; node; node = node.parentElement) {
    if (node.nodeType === Node.ELEMENT_NODE && node.matches('a')) {
      if (qualifies(node)) {
        window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', { path: node.href });
        event.preventDefault();
      }
      return;
    }
  }
}

function attach() {
  const body = document.querySelector('body');
  if (body) body.addEventListener('click', openExternalLink);
}

if (document.readyState === 'complete' || document.readyState === 'interactive') {
  attach();
} else {
  window.addEventListener('DOMContentLoaded', attach, true);
}
