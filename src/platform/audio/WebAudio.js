// The page's side of WebAudioBackend.cpp: the decoded sounds by name, and the AudioContext once a
// gesture allowed it. Module.webAudio.started counts the sounds that reached a running context.
mergeInto(LibraryManager.library, {
  mb_web_audio_open: function (musicGain) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || typeof AudioBuffer !== 'function') return 0;
    const audio = { context: null, effects: null, music: null, buffers: {}, started: 0, loop: null,
      loopName: '' };
    Module.webAudio = audio;
    const wake = () => {
      // A touch's pointerdown is no gesture to the browser: a context made then would stay mute.
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      if (!audio.context) {
        audio.context = new Context();
        audio.effects = audio.context.createGain();
        audio.effects.connect(audio.context.destination);
        audio.music = audio.context.createGain();
        audio.music.gain.value = musicGain;
        audio.music.connect(audio.context.destination);
        // A new context runs a moment later; the loop asked for before starts then.
        audio.context.onstatechange = () => {
          if (audio.context.state === 'running' && audio.loopName && !audio.loop) {
            audio.startLoop(audio.loopName);
          }
        };
      }
      if (audio.context.state === 'suspended' && !document.hidden) audio.context.resume().catch(() => {});
    };
    for (const type of ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown', 'click']) {
      window.addEventListener(type, wake, true);
    }
    // A hidden page pauses the game: its sound pauses with it.
    document.addEventListener('visibilitychange', () => {
      if (!audio.context) return;
      if (document.hidden) audio.context.suspend().catch(() => {});
      else audio.context.resume().catch(() => {});
    });
    audio.source = (name, gain) => {
      const buffer = audio.buffers[name];
      if (!buffer || !audio.context || audio.context.state !== 'running') return null;
      const source = audio.context.createBufferSource();
      source.buffer = buffer;
      source.connect(gain);
      audio.started += 1;
      return source;
    };
    audio.startLoop = (name) => {
      audio.stopLoop();
      audio.loopName = name;
      const source = audio.source(name, audio.music);
      if (!source) return;
      source.loop = true;
      source.start();
      audio.loop = source;
    };
    audio.stopLoop = () => {
      audio.loopName = '';
      if (audio.loop) audio.loop.stop();
      audio.loop = null;
    };
    return 1;
  },

  // 16-bit samples, channels interleaved, into one AudioBuffer: no context needed for that.
  mb_web_audio_load: function (name, samples, frames, channels, rate) {
    let buffer;
    try {
      buffer = new AudioBuffer({ length: Math.max(1, frames), numberOfChannels: channels, sampleRate: rate });
    } catch (error) {
      return 0;
    }
    const first = samples >> 1;
    for (let channel = 0; channel < channels; ++channel) {
      const out = buffer.getChannelData(channel);
      for (let i = 0; i < frames; ++i) out[i] = HEAP16[first + i * channels + channel] / 32768;
    }
    Module.webAudio.buffers[UTF8ToString(name)] = buffer;
    return 1;
  },

  mb_web_audio_play: function (name) {
    const audio = Module.webAudio;
    const source = audio.source(UTF8ToString(name), audio.effects);
    if (source) source.start();
  },

  mb_web_audio_loop: function (name) {
    Module.webAudio.startLoop(UTF8ToString(name));
  },

  mb_web_audio_stop_loop: function () {
    Module.webAudio.stopLoop();
  },
});
