// KESTAVIM's calls into the browser: the sound effects' placement and the
// save's copy into IndexedDB.
mergeInto(LibraryManager.library, {
  // The game's stereo volumes (0..255 a side) for a started channel. The
  // browser's mixer plays each effect through an equal-power panner and a
  // gain: the panner is turned so that the two sides keep the volumes' ratio
  // (for a one-channel sample it gives cos and sin of that angle) and placed
  // within its reference distance (no fall-off of its own), and the gain is
  // the volumes' length, so each side gets exactly its volume.
  kv_place_channel__deps: ['$SDL'],
  kv_place_channel: function(channel, left, right) {
    var info = SDL.channels[channel];
    if (!info || !info.audio) return;
    var audio = info.audio;
    var l = left / 255, r = right / 255;
    var gain = Math.sqrt(l * l + r * r);
    var azimuth = Math.atan2(r, l) * 2 - Math.PI / 2;  // radians, -pi/2 all left .. pi/2 all right
    var x = 0.5 * Math.sin(azimuth), z = -0.5 * Math.cos(azimuth);
    audio.volume = gain;
    audio.kvPlace = {left: left, right: right, gain: gain};
    var apply = function() {
      if (audio.webAudioPannerNode) audio.webAudioPannerNode.setPosition(x, 0, z);
      if (audio.webAudioGainNode) audio.webAudioGainNode.gain.value = gain;
    };
    apply();
    // A sample still being decoded starts later; it is placed when it does.
    var web = audio.resource && audio.resource.webAudio;
    if (web && web.onDecodeComplete) web.onDecodeComplete.push(apply);
    if (Module.kvOnEffect) Module.kvOnEffect(channel, left, right);
  },

  // The page shows a note until the browser lets sound start, and pauses
  // the sound with the game while the tab is hidden.
  kv_share_audio__deps: ['$SDL'],
  kv_share_audio: function() {
    Module.kvAudioContext = SDL.audioContext;
  },

  // A paused game holds its sound: the audio context stands still until the
  // pause ends (unless the page itself had suspended it, for a hidden tab).
  kv_hold_sound__deps: ['$SDL'],
  kv_hold_sound: function(held) {
    var ctx = SDL.audioContext;
    Module.kvSoundHeld = held;
    if (!ctx) return;
    if (held && ctx.state === 'running') ctx.suspend();
    else if (!held && ctx.state === 'suspended' && !document.hidden) ctx.resume();
  },

  // The save just written in the game's directory goes to IndexedDB.
  kv_store_save__deps: ['$FS'],
  kv_store_save: function() {
    try {
      FS.writeFile('/persist/save', FS.readFile('/kestavim/save'));
    } catch (e) {
      console.log('kestavim: the save could not be copied: ' + e);
      return;
    }
    FS.syncfs(false, function(err) {
      if (err) console.log('kestavim: the save could not be stored: ' + err);
      Module.kvSavesStored = (Module.kvSavesStored || 0) + (err ? 0 : 1);
    });
  },
});
