// Brings the window back to the service once it can be reached again. Automatic retries first
// probe the address, so a network that stays down does not reload this page over and over and
// the pause between tries keeps growing; the button and the browser's "online" notice go at once.
(() => {
  const address = JSON.parse(document.getElementById("retry-address").textContent);
  const status = document.getElementById("retry-status");
  const firstPause = 2;
  const longestPause = 30;
  const probeTimeoutMs = 10000;
  let pause = firstPause;
  let ticker = 0;

  const retryNow = () => {
    clearInterval(ticker);
    status.textContent = "正在重新连接…";
    location.replace(address);
  };

  const probe = () => {
    status.textContent = "正在重新连接…";
    const abort = new AbortController();
    const timeout = setTimeout(() => abort.abort(), probeTimeoutMs);
    fetch(address, { mode: "no-cors", cache: "no-store", credentials: "omit", signal: abort.signal })
      .then(retryNow, waitAndProbe)
      .finally(() => clearTimeout(timeout));
  };

  function waitAndProbe() {
    let remaining = pause;
    pause = Math.min(pause * 2, longestPause);
    status.textContent = `${remaining} 秒后自动重试`;
    ticker = setInterval(() => {
      remaining -= 1;
      if (remaining > 0) {
        status.textContent = `${remaining} 秒后自动重试`;
        return;
      }
      clearInterval(ticker);
      probe();
    }, 1000);
  }

  document.getElementById("retry").addEventListener("click", retryNow);
  window.addEventListener("online", retryNow);
  waitAndProbe();
})();
