// The page around the game: options from the address, the loading bar and
// what went wrong, the canvas as large as the page's box allows, the
// controls below it or behind "?", the note until sound may start, pausing
// the sound with a hidden tab, touch buttons that press the game's keys, and
// the offline worker.
(function () {
  'use strict';
  var body = document.body;
  var canvas = document.getElementById('canvas');
  var screen = document.getElementById('screen');
  var head = document.getElementById('head');
  var help = document.getElementById('help');
  var helpButton = document.getElementById('help-button');
  var loading = document.getElementById('loading');
  var barFill = document.getElementById('bar-fill');
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var note = document.getElementById('sound-note');

  // ?seed=1&step becomes --seed 1 --step. ?embed is the page's own: a bare page for a portal's frame.
  var PAGE_OPTIONS = { embed: 1 };
  var query = new URLSearchParams(location.search);
  var embed = query.has('embed');
  var args = [];
  query.forEach(function (value, name) {
    if (PAGE_OPTIONS[name]) return;
    args.push('--' + name);
    if (value !== '') args.push(value);
  });

  // Touch screens get buttons; a first touch anywhere shows them too.
  var touch = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  body.classList.toggle('touch', touch);

  // ---- The canvas's size ----------------------------------------------------

  var BUTTON = 64;   // touch button, CSS px
  var GAP = 10;      // between buttons
  var EDGE = 12;     // around a pad
  var FILL = 0.9;    // on a phone, whole device pixels only if they give at least this much of the fitting size

  // The scale (CSS px per game pixel) for a box of w x h CSS px: the largest whole number of device pixels
  // that fits; on a phone the fitting size itself when whole device pixels would waste much of the screen;
  // below one CSS pixel, smoothly down to what fits.
  function fitScale(w, h, fill) {
    var fit = Math.max(0.05, Math.min(w / 320, h / 240));
    if (fit < 1) return { scale: fit, smooth: true };
    var ratio = window.devicePixelRatio || 1;
    var whole = Math.floor(fit * ratio + 1e-9) / ratio;
    if (fill && whole < fit * FILL) return { scale: fit, smooth: false };
    return { scale: whole, smooth: false };
  }

  function setButtons(size) {
    body.style.setProperty('--b', size + 'px');
    body.style.setProperty('--gap', GAP + 'px');
    body.style.setProperty('--edge', EDGE + 'px');
  }

  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var full = document.fullscreenElement === screen;
    var s;
    // The height that shows: on a phone 100vh also counts the room under the browser's own bars.
    body.style.setProperty('--vh', h + 'px');
    body.classList.remove('below', 'portrait', 'landscape');
    if (full) {
      s = fitScale(w, h, false);
    } else if (touch) {
      // Beside the canvas in landscape, below it in portrait: whichever shows the game larger.
      var landButton = Math.max(32, Math.min(BUTTON, Math.floor((h - 2 * EDGE - GAP) / 2)));
      var side = 2 * landButton + GAP + 2 * EDGE;
      var land = fitScale(w - 2 * side, h, true);
      var portButton = Math.max(32, Math.min(BUTTON + 8, Math.floor((w - 4 * EDGE - 2 * GAP) / 4)));
      var port = fitScale(w, h - (2 * portButton + GAP + 2 * EDGE), true);
      var landscape = land.scale > port.scale;
      body.classList.add(landscape ? 'landscape' : 'portrait');
      setButtons(landscape ? landButton : portButton);
      s = landscape ? land : port;
    } else {
      var over = fitScale(w, h, false);
      s = over;
      if (!embed) {
        // The heading and the controls below the canvas only where they cost no game pixels.
        body.classList.add('below');
        var rest = head.offsetHeight + help.offsetHeight + 12;
        var below = fitScale(w, h - rest, false);
        if (below.scale >= over.scale) s = below;
        else body.classList.remove('below');
      }
    }
    // On the canvas's box, not the canvas: the browser SDL clears the canvas's own size when it sets the mode.
    screen.style.setProperty('--w', 320 * s.scale + 'px');
    screen.style.setProperty('--h', 240 * s.scale + 'px');
    canvas.classList.toggle('smooth', s.smooth);
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // ---- Controls: below the canvas, or behind "?" ----------------------------

  if (touch) document.getElementById('help-slot').appendChild(helpButton);
  function showHelp(open) {
    body.classList.toggle('help-open', open);
    if (!open) canvas.focus();
  }
  helpButton.addEventListener('click', function () { showHelp(true); });
  document.getElementById('help-close').addEventListener('click', function () { showHelp(false); });
  // Full screen: the canvas alone, or on a touch screen the whole page, buttons and all.
  document.getElementById('fullscreen').addEventListener('click', function () {
    showHelp(false);
    var target = touch ? document.documentElement : screen;
    if (target.requestFullscreen) target.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // ---- Loading and what went wrong ------------------------------------------

  function fail(text) {
    loading.classList.remove('off');
    loading.classList.add('failed');
    status.textContent = text;
  }

  // Things the game can do without, said once over the top of the canvas.
  function tell(lines) {
    if (!lines.length) return;
    notice.textContent = lines.join(' ');
    notice.classList.remove('off');
    var hide = function () { notice.classList.add('off'); };
    setTimeout(hide, 8000);
    document.addEventListener('keydown', hide, { once: true });
    document.addEventListener('touchend', hide, { once: true });
  }

  var sizes = (window.KV_BUILD && window.KV_BUILD.sizes) || {};
  var loaded = {};
  function progress(name, bytes) {
    loaded[name] = bytes;
    var total = 0, got = 0;
    for (var f in sizes) { total += sizes[f]; got += Math.min(loaded[f] || 0, sizes[f]); }
    if (total) barFill.style.width = (100 * got / total).toFixed(1) + '%';
  }

  // One of the game's files as an ArrayBuffer, counted into the bar as it arrives.
  function fetchFile(name) {
    return fetch(name).then(function (response) {
      if (!response.ok)
        throw new Error('The game\'s file ' + name + ' is missing on the server (' + response.status +
                        (response.statusText ? ' ' + response.statusText : '') + ').');
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [], got = 0;
      var pump = function () {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(r.value);
          got += r.value.length;
          progress(name, got);
          return pump();
        });
      };
      return pump();
    }, function () {
      throw new Error('The game\'s file ' + name + ' could not be loaded: the network failed.');
    });
  }

  function loadGame() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('This browser cannot run WebAssembly, which the game needs. A current Firefox, Chrome, Edge or ' +
           'Safari runs it.');
      return;
    }
    if (typeof fetch !== 'function') {
      fail('This browser is too old for the game. A current Firefox, Chrome, Edge or Safari runs it.');
      return;
    }
    Promise.all([fetchFile('kestavim.wasm'), fetchFile('kestavim.data')]).then(function (files) {
      Module.wasmBinary = files[0];
      var data = files[1];
      Module.getPreloadedPackage = function () { var d = data; data = null; return d; };
      var script = document.createElement('script');
      script.src = 'kestavim.js';
      script.onload = function () { progress('kestavim.js', sizes['kestavim.js'] || 0); };
      script.onerror = function () {
        fail('The game\'s file kestavim.js is missing on the server or could not be loaded.');
      };
      body.appendChild(script);
    }).catch(function (e) { fail(e.message); });
  }

  // ---- Sound -----------------------------------------------------------------

  // Browsers let sound start only within a key press, a click or the end of a touch.
  function watchSound() {
    var ctx = Module.kvAudioContext;
    if (!ctx) return;
    note.textContent = touch ? 'Tap to start the sound.' : 'Press a key or click the game to start the sound.';
    var update = function () { note.classList.toggle('off', ctx.state === 'running'); };
    ctx.addEventListener('statechange', update);
    var wake = function () {
      if (ctx.state === 'suspended' && !document.hidden && !Module.kvSoundHeld) {  // a paused game holds it
        var p = ctx.resume();
        if (p && p.catch) p.catch(function () {});  // refused: the next key or tap tries again
      }
    };
    ['keydown', 'mousedown', 'click', 'touchend', 'pointerup'].forEach(function (e) {
      document.addEventListener(e, wake, true);
    });
    update();
  }

  // A hidden tab gets no animation frames, so the game stands still; the music stops with it.
  var suspendedByPage = false;
  document.addEventListener('visibilitychange', function () {
    var ctx = window.Module && Module.kvAudioContext;
    if (!ctx) return;
    var p = null;
    if (document.hidden && ctx.state === 'running') { suspendedByPage = true; p = ctx.suspend(); }
    else if (!document.hidden && suspendedByPage) {
      suspendedByPage = false;
      if (!Module.kvSoundHeld) p = ctx.resume();
    }
    if (p && p.catch) p.catch(function () {});
  });

  // ---- Touch buttons -----------------------------------------------------------

  // They send the key events that the keys of the keyboard send; each button follows its own touches,
  // so running and jumping at once works.
  var running = false;  // the game has started: its exports may be called
  var KEYS = { left: 37, up: 38, right: 39, down: 40, z: 90, x: 88 };
  function keyFor(name) {
    var swapped = running && Module._kv_key_swap() !== 0;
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
  Array.prototype.forEach.call(document.querySelectorAll('.pad button[data-key]'), function (b) {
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
      if (!code || (e.targetTouches && e.targetTouches.length)) return;  // another finger still holds it
      sendKey('keyup', code);
      code = 0;
      b.classList.remove('held');
    };
    b.addEventListener('touchstart', down);
    b.addEventListener('touchend', up);
    b.addEventListener('touchcancel', up);
  });
  window.addEventListener('touchstart', function () {
    if (touch) return;
    touch = true;
    body.classList.add('touch');
    document.getElementById('help-slot').appendChild(helpButton);
    layout();
  }, { passive: true });

  // ---- The game ------------------------------------------------------------------

  // The offline worker, once the game runs, so that it does not compete with the first load.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      Module.kvOffline = 'registered';
      return navigator.serviceWorker.ready.then(function () { Module.kvOffline = 'ready'; });
    }).catch(function () { Module.kvOffline = 'refused'; });
  }

  // The library's notes that its GL emulation is in use say nothing about this game.
  var QUIET = /^WARNING: using emscripten GL (immediate mode )?emulation/;

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { if (!QUIET.test(text)) console.warn(text); },
    setStatus: function () {},
    onAbort: function (what) { fail('The game stopped: ' + what); },
    kvStarted: function () {
      running = true;
      progress('kestavim.js', sizes['kestavim.js'] || 0);
      loading.classList.add('off');
      layout();  // the controls may have grown (the demo line joins them)
      var lines = [];
      if (Module.kvNoStorage) lines.push('No save: ' + Module.kvNoStorage + '; the game plays on without saving.');
      if (Module.kvNoAudio) lines.push('No sound: ' + Module.kvNoAudio + '; the game plays on silently.');
      tell(lines);
      watchSound();
      Module.kvSave.watch();
      setInterval(function () { body.classList.toggle('title', Module._kv_game_mode() === 1); }, 250);
      canvas.focus();
      keepOffline();
    },
  };
  loadGame();
})();
