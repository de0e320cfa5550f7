// Demos in the page, before the game starts (a --pre-js, so it sees the
// game's file system). ?play=NAME plays the demo NAME back: a file beside the
// page, fetched, or "chosen", the one last picked with the page's demo
// button. ?record records the play; the page's download button ends the
// recording with its closing line and saves it. The game reads and writes
// them as files under /demo, with its own --play and --record.
(function () {
  'use strict';
  var DEMO_DIR = '/demo';
  var PLAY_FILE = DEMO_DIR + '/play.demo';
  var RECORD_FILE = DEMO_DIR + '/record.demo';
  var CHOSEN = 'kestavim-chosen-demo';  // sessionStorage: the text of the demo picked on the page

  var params = new URLSearchParams(location.search);
  var play = params.get('play');
  var record = params.has('record') && play === null;

  // The game's own options take the files' places.
  function setOption(name, value) {
    var args = Module.arguments = Module.arguments || [];
    var i = args.indexOf('--' + name);
    if (i >= 0) args.splice(i, i + 1 < args.length && args[i + 1].slice(0, 2) !== '--' ? 2 : 1);
    args.push('--' + name, value);
  }
  if (play) setOption('play', PLAY_FILE);
  if (record) setOption('record', RECORD_FILE);

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DEMO_DIR);
    if (!play) return;
    if (play === 'chosen') {
      var text = sessionStorage.getItem(CHOSEN);
      if (text !== null) FS.writeFile(PLAY_FILE, text);
      return;
    }
    addRunDependency('kestavim-demo');
    fetch(play).then(function (r) {
      if (!r.ok) throw new Error('status ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile(PLAY_FILE, new Uint8Array(bytes));
    }).catch(function (e) {
      console.log('kestavim: cannot fetch the demo ' + play + ': ' + e);
    }).then(function () {
      removeRunDependency('kestavim-demo');
    });
  });

  // The recording, ended with its closing line: its text, or null.
  Module.kvDemoText = function () {
    if (!record || !Module._kv_end_recording) return null;
    Module._kv_end_recording();
    try { return FS.readFile(RECORD_FILE, { encoding: 'utf8' }); } catch (e) { return null; }
  };

  // The page's demo buttons, in a line of their own among the controls.
  function demoBar() {
    var bar = document.createElement('p');
    bar.id = 'demo-bar';
    var label = document.createElement('label');
    label.textContent = 'Play a demo: ';
    var input = document.createElement('input');
    input.type = 'file';
    input.id = 'demo-file';
    input.accept = '.demo,.txt,text/plain';
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) return;
      file.text().then(function (text) {
        sessionStorage.setItem(CHOSEN, text);
        var next = new URLSearchParams(location.search);
        next.delete('record');
        next.set('play', 'chosen');
        location.search = next.toString();
      });
    });
    label.appendChild(input);
    bar.appendChild(label);
    if (record) {
      var button = document.createElement('button');
      button.type = 'button';
      button.id = 'demo-download';
      button.textContent = 'End the recording and download it';
      button.addEventListener('click', function () {
        var text = Module.kvDemoText();
        if (text === null) return;
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
        link.download = 'kestavim.demo';
        document.body.appendChild(link);
        link.click();
        link.remove();
        button.disabled = true;
        button.textContent = 'Recording ended';
      });
      bar.appendChild(document.createTextNode(' '));
      bar.appendChild(button);
    }
    // With the controls (below the game, or behind "?"), above their buttons.
    var help = document.getElementById('help');
    if (help && help.lastElementChild) help.insertBefore(bar, help.lastElementChild);
    else document.body.appendChild(bar);
  }
  if (typeof document !== 'undefined') demoBar();
})();
