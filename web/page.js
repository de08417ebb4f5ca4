// Starts the game in the page: checks what the browser can do, takes the save's lock, mounts the
// save folder on IndexedDB before main, and copies it back after each frame that committed.
'use strict';
(function () {
  const cover = document.getElementById('cover');
  const message = document.getElementById('message');
  const fill = document.getElementById('fill');
  const note = document.getElementById('note');
  const canvas = document.getElementById('canvas');
  const started = performance.now();
  let stopped = false;

  // What the page can say instead of the game: what failed and what to do, in one sentence. The
  // console keeps the technical why.
  const SAY = {
    files: 'The game\u2019s files could not be loaded or are damaged: reload the page to try again.',
    stopped: 'The game stopped unexpectedly: reload the page to try again.',
    drawing: 'Merge Battle could not draw with this browser\u2019s WebGL 2: reload the page, or open it in a current Chrome, Firefox or Safari.',
    noWasm: 'This browser cannot run Merge Battle, which needs WebAssembly: open it in a current Chrome, Firefox or Safari.',
    noWebgl: 'This browser or device does not offer WebGL 2, which Merge Battle needs: open it in a current Chrome, Firefox or Safari.',
    otherTab: 'Merge Battle is already open in another tab or window: close it there, then reload this page.',
  };

  function say(text) {
    stopped = true;
    message.textContent = text;
    document.getElementById('bar').style.display = 'none';
    cover.style.display = 'flex';
  }

  // Once: a store that cannot be kept is said once, and the game plays on.
  let unsaved = false;
  function cannotSave(why) {
    if (unsaved) return;
    unsaved = true;
    console.warn('merge_battle: progress cannot be saved in this browser (' + why + '); playing on without saving');
    note.textContent = 'Progress cannot be saved in this browser (storage is off or full), so the game plays on without saving.';
    note.style.display = 'block';
    setTimeout(() => { note.style.display = 'none'; }, 8000);
  }

  const hook = {
    firstFrameMs: null,
    flushes: 0,
    lastFlushMs: null,
    longestFlushMs: 0,
    command(line) {
      if (!hook.running) return '{"error":"the game is not running"}';
      return Module.ccall('mb_command', 'string', ['string'], [line]);
    },
    running: false,
    // What the sound reached: the context's state ('none' before the first gesture) and how
    // many sounds started in it.
    get sound() {
      const audio = window.Module && Module.webAudio;
      if (!audio) return { state: 'none', started: 0 };
      return { state: audio.context ? audio.context.state : 'none', started: audio.started };
    },
    // A copy to IndexedDB is under way or waiting.
    get saving() { return flushing || again; },
  };
  window.mergeBattle = hook;

  // One copy to IndexedDB at a time; changes that arrive meanwhile go in one more copy after it.
  // The load before main counts as one in flight: nothing is copied back before it is in.
  let flushing = true;
  let again = false;
  function flush() {
    if (unsaved || !window.Module || !Module.FS) return;
    if (flushing) { again = true; return; }
    flushing = true;
    const begun = performance.now();
    Module.FS.syncfs(false, (error) => {
      flushing = false;
      hook.flushes += 1;
      hook.lastFlushMs = performance.now() - begun;
      hook.longestFlushMs = Math.max(hook.longestFlushMs, hook.lastFlushMs);
      if (error) cannotSave(String(error && (error.message || error.name || error.errno) || error));
      if (again) { again = false; flush(); }
    });
  }

  function loaded() {
    flushing = false;
    if (again) { again = false; flush(); }
  }

  function mountSave() {
    const FS = Module.FS;
    FS.mkdir('/save');
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(FS.filesystems.IDBFS, {}, '/save');
    } catch (error) {
      cannotSave(error.message);
      loaded();
      return;
    }
    Module.addRunDependency('save');
    FS.syncfs(true, (error) => {
      if (error) cannotSave(String(error.message || error));
      loaded();
      Module.removeRunDependency('save');
    });
  }

  // ?record=1 records the session (--record) into the page's memory, and a link in the corner
  // downloads what is recorded so far, to replay with merge_battle --replay.
  const RECORDING = '/recording.txt';
  const recording = new URLSearchParams(window.location.search).get('record') === '1';
  hook.recording = () => (recording && window.Module && Module.FS ? Module.FS.readFile(RECORDING, { encoding: 'utf8' }) : null);
  function offerRecording() {
    const link = document.createElement('a');
    link.textContent = 'Save recording';
    link.href = '#';
    link.style.cssText = 'position:fixed;right:8px;bottom:8px;padding:6px 10px;background:#fff;color:#000;font:14px sans-serif;border-radius:6px;opacity:0.8;z-index:10';
    link.addEventListener('click', (event) => {
      event.preventDefault();
      const text = hook.recording();
      if (text === null) return;
      const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      const save = document.createElement('a');
      save.href = url;
      save.download = 'merge_battle-recording.txt';
      save.click();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    });
    document.body.appendChild(link);
  }

  function start() {
    const width = Math.max(1, Math.round(window.innerWidth));
    const height = Math.max(1, Math.round(window.innerHeight));
    const args = ['--prefs', '/save/prefs.db', '--assets', '/game/assets', '--screen', width + 'x' + height];
    if (recording) {
      args.push('--record', RECORDING);
      offerRecording();
    }
    window.Module = {
      canvas,
      arguments: args,
      preRun: [mountSave],
      print: (text) => console.log(text),
      printErr: (text) => console.log(text),
      setStatus(text) {
        const got = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
        if (got) fill.style.width = (100 * Number(got[1]) / Number(got[2])) + '%';
      },
      // Before the first frame an abort is a file that did not load or compile.
      onAbort() { say(hook.firstFrameMs === null ? SAY.files : SAY.stopped); },
      onRuntimeInitialized() { hook.running = true; },
      mergeBattle: {
        firstFrame() {
          hook.firstFrameMs = performance.now() - started;
          if (!stopped) cover.style.display = 'none';
        },
        storeChanged: flush,
        failed(why) { say(SAY[why] || SAY.stopped); },
      },
    };
    const script = document.createElement('script');
    script.src = 'merge_battle.js';
    script.onerror = () => say(SAY.files);
    document.body.appendChild(script);
  }

  // The data package and the wasm file report their own failures as page errors.
  window.addEventListener('error', (event) => {
    if (hook.firstFrameMs === null) say(SAY.files);
  });
  window.addEventListener('unhandledrejection', () => {
    if (hook.firstFrameMs === null) say(SAY.files);
  });
  document.addEventListener('visibilitychange', () => { if (document.hidden) flush(); });
  window.addEventListener('pagehide', flush);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  if (typeof WebAssembly !== 'object') {
    say(SAY.noWasm);
  } else if (!document.createElement('canvas').getContext('webgl2')) {
    say(SAY.noWebgl);
  } else if (navigator.locks) {
    // The desktop refuses a store in use; here the second tab is told and leaves the save alone.
    navigator.locks.request('merge-battle-save', { ifAvailable: true }, (lock) => {
      if (!lock) {
        say(SAY.otherTab);
        return undefined;
      }
      start();
      return new Promise(() => {});
    });
  } else {
    start();
  }
})();
