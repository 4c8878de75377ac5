// Brings the window back to the service once it can be reached again. Automatic retries first
// probe the address, so a network that stays down does not reload this page over and over and
// the pause between tries keeps growing; the button and the browser's "online" notice go at once.
// The page names the time of the next try instead of counting down to it: a text that changes
// every second repaints the window every second for as long as the network stays away.
(() => {
  const address = JSON.parse(document.getElementById("retry-address").textContent);
  const status = document.getElementById("retry-status");
  const firstPause = 2;
  const longestPause = 30;
  const probeTimeoutMs = 10000;
  let pause = firstPause;
  let timer = 0;

  const twoDigits = (n) => String(n).padStart(2, "0");
  const clockTime = (date) =>
    `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;

  const retryNow = () => {
    clearTimeout(timer);
    status.textContent = "正在重新连接…";
    location.replace(address);
  };

  // The line keeps naming this try while the probe runs: each change of it costs a repaint.
  const probe = () => {
    const abort = new AbortController();
    const timeout = setTimeout(() => abort.abort(), probeTimeoutMs);
    fetch(address, { mode: "no-cors", cache: "no-store", credentials: "omit", signal: abort.signal })
      .then(retryNow, waitAndProbe)
      .finally(() => clearTimeout(timeout));
  };

  function waitAndProbe() {
    const next = new Date(Date.now() + pause * 1000);
    timer = setTimeout(probe, pause * 1000);
    pause = Math.min(pause * 2, longestPause);
    status.textContent = `将于 ${clockTime(next)} 自动重试`;
  }

  document.getElementById("retry").addEventListener("click", retryNow);
  window.addEventListener("online", retryNow);
  waitAndProbe();
})();
