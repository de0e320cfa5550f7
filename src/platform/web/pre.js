// The save in the browser. The game reads and writes the file save in its
// directory, /kestavim (where data/ is preloaded); IndexedDB, mounted at
// /persist (IDBFS), keeps it between visits. Before start-up the stored copy
// comes in, and the game waits for it; after each of the game's writes its
// copy goes out (kv_store_save). Another page of the game that stores a save
// says so on a broadcast channel, and this page reads the stored copy in
// again, so that the game's next write merges with that record instead of
// undoing it; a page coming back into view reads it again too. Without
// IndexedDB (or where it is refused) the game plays on without a save, and
// Module.kvNoStorage says why. Transfers run one at a time.
Module.noAudioDecoding = true;  // the samples are decoded from the preloaded files, not by the preloader
Module.kvSave = {
  queue: [],
  busy: false,
  writes: 0,     // local writes so far; a read that began before one must not replace it
  stored: 0,     // saves that reached IndexedDB
  read: 0,       // stored copies read in after start-up
  channel: null,

  run: function(job) {
    var save = Module.kvSave;
    save.queue.push(job);
    if (!save.busy) save.next();
  },
  next: function() {
    var save = Module.kvSave;
    var job = save.queue.shift();
    if (!job) { save.busy = false; return; }
    save.busy = true;
    job(function() { save.next(); });
  },

  // IndexedDB's copy into the game's directory; done(error) after.
  pull: function(done) {
    var save = Module.kvSave;
    save.run(function(finish) {
      var writes = save.writes;
      FS.syncfs(true, function(err) {
        try {
          if (!err && writes === save.writes && FS.analyzePath('/persist/save').exists) {
            var stored = FS.readFile('/persist/save');
            var here = FS.analyzePath('/kestavim/save').exists ? FS.readFile('/kestavim/save') : null;
            if (!here || here.length !== stored.length || here.some(function(b, i) { return b !== stored[i]; }))
              FS.writeFile('/kestavim/save', stored);
          }
        } catch (e) {
          err = e;
        }
        if (done) done(err);
        finish();
      });
    });
  },

  // The game's copy out to IndexedDB, taken when its turn comes, so that it is the newest.
  store: function() {
    var save = Module.kvSave;
    if (Module.kvNoStorage) return;
    save.writes += 1;
    save.run(function(finish) {
      try {
        FS.writeFile('/persist/save', FS.readFile('/kestavim/save'));
      } catch (e) {
        console.warn('kestavim: the save could not be copied: ' + e);
        finish();
        return;
      }
      FS.syncfs(false, function(err) {
        if (err) {
          console.warn('kestavim: the save could not be stored: ' + err);
        } else {
          save.stored += 1;
          Module.kvSavesStored = save.stored;
          if (save.channel) save.channel.postMessage('stored');
        }
        finish();
      });
    });
  },

  // Why there is no storage here, or '': it may be missing, or refused (a sandboxed frame throws on the
  // mere look).
  problem: function() {
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) return 'this browser has no IndexedDB';
    } catch (e) {
      return 'the browser refuses storage to this page';
    }
    return '';
  },

  // After start-up: read the stored copy again when another page stored one or this one comes back.
  watch: function() {
    var save = Module.kvSave;
    if (Module.kvNoStorage) return;
    var again = function() {
      save.pull(function(err) {
        if (!err) { save.read += 1; Module.kvSavesRead = save.read; }
      });
    };
    if (typeof BroadcastChannel === 'function') {
      save.channel = new BroadcastChannel('kestavim-save');
      save.channel.onmessage = again;
    }
    document.addEventListener('visibilitychange', function() { if (!document.hidden) again(); });
  },
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  try { FS.mkdir('/kestavim'); } catch (e) {}
  var problem = Module.kvSave.problem();
  if (problem) { Module.kvNoStorage = problem; return; }
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('kestavim-save');
  Module.kvSave.pull(function(err) {
    if (err) Module.kvNoStorage = 'the browser refused its storage: ' + (err && err.message || err);
    removeRunDependency('kestavim-save');
  });
});
