'use strict';
(function () {
  const data = JSON.parse(document.getElementById('korvex-data').textContent);
  const app = document.getElementById('app');
  for (const scene of data.scenes) {
    const p = document.createElement('p');
    p.textContent = scene.outcome + ' ' + scene.scene;
    app.appendChild(p);
  }
  document.documentElement.dataset.ready = '1';
})();
