// KESTAVIM's calls into the browser: the sound effects' placement, the save's
// copy into IndexedDB, and the browser SDL's audio calls made safe for a
// browser without Web Audio.

// The library's own versions of the audio calls wrapped below stay callable
// as kv_sdl_NAME.
var kvSdlOriginals = {};
['Mix_OpenAudio', 'SDL_OpenAudio', 'Mix_LoadWAV_RW'].forEach(function(name) {
  ['', '__deps', '__sig', '__proxy'].forEach(function(suffix) {
    if (LibraryManager.library[name + suffix] !== undefined)
      kvSdlOriginals['kv_sdl_' + name + suffix] = LibraryManager.library[name + suffix];
  });
});
mergeInto(LibraryManager.library, kvSdlOriginals);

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
  // the sound with the game while the tab is hidden. Null: no sound at all.
  kv_share_audio__deps: ['$SDL'],
  kv_share_audio: function() {
    Module.kvAudioContext = SDL.audioContext || null;
  },

  // A paused game holds its sound: the audio context stands still until the
  // pause ends (unless the page itself had suspended it, for a hidden tab).
  // A refused resume is left to the page's next key or tap.
  kv_hold_sound__deps: ['$SDL'],
  kv_hold_sound: function(held) {
    var ctx = SDL.audioContext;
    Module.kvSoundHeld = held;
    if (!ctx) return;
    var p = null;
    if (held && ctx.state === 'running') p = ctx.suspend();
    else if (!held && ctx.state === 'suspended' && !document.hidden) p = ctx.resume();
    if (p && p.catch) p.catch(function() {});
  },

  // The save just written in the game's directory goes to IndexedDB (pre.js).
  kv_store_save: function() {
    if (Module.kvSave) Module.kvSave.store();
  },

  // The library would resume the sound on the first keydown, mousedown or
  // touchstart, but browsers allow it only on a touchend, a click or a key, and
  // it would fail on a missing context. The page resumes it (page.js).
  $autoResumeAudioContext: function(ctx, elements) {},

  // Web Audio may be missing, or its context may refuse to be made (too many
  // in the browser, or a blocked feature). Then the game plays silently: the
  // mixer opens nothing, samples load as nothing, and the tune's output fails
  // to open, as a desktop without a sound device has it.
  $kvOpenAudio__deps: ['$SDL'],
  $kvOpenAudio: function() {
    if (SDL.audioContext || Module.kvNoAudio) return !!SDL.audioContext;
    try {
      SDL.openAudioContext();
    } catch (e) {
      SDL.audioContext = undefined;
      Module.kvNoAudio = 'the browser refused an audio context: ' + (e && e.message || e);
      return false;
    }
    if (!SDL.audioContext) Module.kvNoAudio = 'this browser has no Web Audio';
    return !!SDL.audioContext;
  },
  Mix_OpenAudio__deps: ['$kvOpenAudio', 'kv_sdl_Mix_OpenAudio'],
  Mix_OpenAudio: function(frequency, format, channels, chunksize) {
    if (!kvOpenAudio()) return -1;
    return _kv_sdl_Mix_OpenAudio(frequency, format, channels, chunksize);
  },
  SDL_OpenAudio__deps: ['$kvOpenAudio', 'kv_sdl_SDL_OpenAudio'],
  SDL_OpenAudio: function(desired, obtained) {
    if (!kvOpenAudio()) return -1;
    return _kv_sdl_SDL_OpenAudio(desired, obtained);
  },
  Mix_LoadWAV_RW__deps: ['$SDL', 'kv_sdl_Mix_LoadWAV_RW'],
  Mix_LoadWAV_RW: function(rwopsID, freesrc) {
    if (!SDL.audioContext) return 0;
    return _kv_sdl_Mix_LoadWAV_RW(rwopsID, freesrc);
  },
});
