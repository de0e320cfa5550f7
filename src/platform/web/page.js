// The page around the game: options from the address, the integer scale,
// the full-screen button, the note until sound may start, pausing the sound
// with a hidden tab, and touch buttons that press the game's keys.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var screen = document.getElementById('screen');
  var note = document.getElementById('sound-note');
  var status = document.getElementById('status');

  // ?seed=1&step becomes --seed 1 --step.
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, name) {
    args.push('--' + name);
    if (value !== '') args.push(value);
  });

  // The largest whole scale that fits the screen's box (in full screen) or the window.
  function rescale() {
    var full = document.fullscreenElement === screen;
    var w = full ? screen.clientWidth : window.innerWidth - 16;
    var h = full ? screen.clientHeight : window.innerHeight - 160;
    var ratio = window.devicePixelRatio || 1;
    // Whole device pixels per logical pixel.
    var scale = Math.max(1, Math.floor(Math.min(w / 320, h / 240) * ratio));
    screen.style.setProperty('--scale', String(scale / ratio));
  }
  window.addEventListener('resize', rescale);
  document.addEventListener('fullscreenchange', rescale);
  rescale();

  document.getElementById('fullscreen').addEventListener('click', function () {
    if (screen.requestFullscreen) screen.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // Browsers start sound only after a key or a click on the page.
  function watchSound() {
    var ctx = Module.kvAudioContext;
    if (!ctx) { note.classList.add('off'); return; }
    var update = function () { note.classList.toggle('off', ctx.state === 'running'); };
    ctx.addEventListener('statechange', update);
    var wake = function () { if (ctx.state === 'suspended' && !document.hidden) ctx.resume(); };
    ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach(function (e) {
      document.addEventListener(e, wake, true);
    });
    update();
  }

  // A hidden tab gets no animation frames, so the game stands still; the music stops with it.
  var suspendedByPage = false;
  document.addEventListener('visibilitychange', function () {
    var ctx = Module.kvAudioContext;
    if (!ctx) return;
    if (document.hidden && ctx.state === 'running') { suspendedByPage = true; ctx.suspend(); }
    else if (!document.hidden && suspendedByPage) { suspendedByPage = false; ctx.resume(); }
  });

  // Touch buttons send the key events that the keys of the keyboard send.
  var KEYS = { left: 37, up: 38, right: 39, down: 40, z: 90, x: 88 };
  function keyFor(name) {
    var swapped = Module._kv_key_swap && Module._kv_key_swap() !== 0;
    if (name === 'jump') return swapped ? KEYS.x : KEYS.z;
    if (name === 'shot') return swapped ? KEYS.z : KEYS.x;
    return KEYS[name];
  }
  function sendKey(type, code) {
    var e = new KeyboardEvent(type, { bubbles: true, cancelable: true });
    Object.defineProperty(e, 'keyCode', { get: function () { return code; } });
    Object.defineProperty(e, 'which', { get: function () { return code; } });
    document.dispatchEvent(e);
  }
  Array.prototype.forEach.call(document.querySelectorAll('#touch button'), function (b) {
    var code = 0;
    var down = function (e) {
      e.preventDefault();
      if (code) return;
      code = keyFor(b.getAttribute('data-key'));
      b.classList.add('held');
      sendKey('keydown', code);
    };
    var up = function (e) {
      e.preventDefault();
      if (!code) return;
      sendKey('keyup', code);
      code = 0;
      b.classList.remove('held');
    };
    b.addEventListener('touchstart', down);
    b.addEventListener('touchend', up);
    b.addEventListener('touchcancel', up);
  });
  function showTouch() { document.body.classList.add('touch'); }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouch();
  window.addEventListener('touchstart', showTouch, { once: true, passive: true });
  setInterval(function () {
    if (Module._kv_game_mode) document.body.classList.toggle('title', Module._kv_game_mode() === 1);
  }, 250);

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
    setStatus: function (text) { status.textContent = text; status.classList.toggle('off', !text); },
    kvStarted: function () { status.classList.add('off'); watchSound(); canvas.focus(); },
  };
})();
