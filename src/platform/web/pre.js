// Before the game starts: IndexedDB's copy of the save comes into the game's
// directory, /kestavim (where data/ is preloaded); the game waits for it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  try { FS.mkdir('/kestavim'); } catch (e) {}
  addRunDependency('kestavim-save');
  FS.syncfs(true, function(err) {
    if (err) console.log('kestavim: no save read from IndexedDB: ' + err);
    try {
      if (FS.analyzePath('/persist/save').exists)
        FS.writeFile('/kestavim/save', FS.readFile('/persist/save'));
    } catch (e) {
      console.log('kestavim: the stored save could not be read: ' + e);
    }
    removeRunDependency('kestavim-save');
  });
});
