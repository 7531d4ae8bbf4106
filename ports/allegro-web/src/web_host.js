// The page's half of the browser drivers: what only a page can do for a
// game module running in a worker. It turns the page's key events into
// the module's keys, and plays the module's sound through Web Audio. A
// plain script; it defines WebAllegroHost.
'use strict';

const WebAllegroHost = {
  // The keys that scroll the page or move its focus when left alone.
  PAGE_KEYS: ['Space', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
    'PageUp', 'PageDown', 'Home', 'End', 'Backspace'],

  // Hands the page's keys to KEY(code, pressed, ascii), ascii -1 for none,
  // and a lost focus to BLUR(). A press with Ctrl, Alt or Meta is the
  // browser's shortcut, and its repeats are dropped; a release always
  // counts, whatever is held, or the key would stay down in the game.
  // Listens in the capture phase, before the page's own handlers.
  watchKeys(key, blur) {
    const onKey = (pressed) => (e) => {
      if (pressed && (e.ctrlKey || e.altKey || e.metaKey)) return;
      if (WebAllegroHost.PAGE_KEYS.includes(e.code)) e.preventDefault();
      if (pressed && e.repeat) return;
      key(e.code, pressed, pressed && e.key.length === 1 ? e.key.charCodeAt(0) & 0xFF : -1);
    };
    window.addEventListener('keydown', onKey(true), true);
    window.addEventListener('keyup', onKey(false), true);
    window.addEventListener('blur', blur, true);
  },

  // The player's code (web_player.js, beside this file), which the audio
  // worklet loads as its module: a file of the site, so a page whose
  // Content-Security-Policy allows only its own scripts allows it too.
  PLAYER_URL: new URL('web_player.js', document.currentScript.src).href,

  // The mixer the player runs (Allegro's mixer.c), beside this file too: a
  // worklet cannot fetch, so the page fetches its bytes and hands them over.
  MIXER_URL: new URL('kx52_mixer.wasm', document.currentScript.src).href,

  // How long a context made on a gesture may take to run before the page
  // is told that no sound plays.
  START_MS: 2000,

  // Plays the module's sound at FREQ Hz, mixed FRAMES at a time from the
  // voice calls and sample data it sends through PORT: an AudioWorklet
  // mixes and plays it on the audio thread. A page without worklets (they
  // need a secure context: served over plain http from another machine)
  // plays through a script node on its own thread.
  // Web Audio starts with the page's first key press or click, as
  // browsers ask, or at once on a page that has had one. SILENT(why) is
  // told why no sound can play (no Web Audio, no output device, the
  // player refused), and SILENT(null) once it plays after all. Returns
  // the sound ({context, node}, node once it plays) with its close().
  playSound(freq, frames, port, silent) {
    const sound = { context: null, node: null, closed: false, refused: false };
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    const start = () => {
      if (sound.closed) return;
      if (!AudioContextClass) {
        silent('this browser has no Web Audio');
        return;
      }
      if (sound.context) {
        // A context made before the browser allowed sound waits for this.
        if (sound.context.state === 'suspended') sound.context.resume();
        return;
      }
      try {
        // 'interactive': the output's shortest buffer that plays steadily.
        sound.context = new AudioContextClass({ sampleRate: freq, latencyHint: 'interactive' });
      } catch (e) {
        silent('the browser found no sound output');
        return;
      }
      const context = sound.context;
      const mixer = fetch(WebAllegroHost.MIXER_URL).then((r) => {
        if (!r.ok) throw new Error(r.status);
        return r.arrayBuffer();
      });
      // A context with no device to play on stays suspended (Firefox).
      context.addEventListener('statechange', () => {
        if (context.state === 'running' && !sound.refused) silent(null);
      });
      setTimeout(() => {
        if (!sound.closed && context.state !== 'running') silent('the browser found no sound output');
      }, WebAllegroHost.START_MS);
      const refused = () => {
        sound.refused = true;
        if (!sound.closed) silent('the browser refused the sound\'s player');
      };
      if (context.audioWorklet) WebAllegroHost.playWorklet(sound, mixer, port, refused);
      else WebAllegroHost.playScript(sound, mixer, port, refused);
      context.resume();
    };
    sound.close = () => {
      sound.closed = true;
      window.removeEventListener('keydown', start, true);
      window.removeEventListener('pointerdown', start, true);
      if (sound.context) sound.context.close();
      port.close();
    };
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) start();
    window.addEventListener('keydown', start, true);
    window.addEventListener('pointerdown', start, true);
    return sound;
  },

  // Plays through the worklet once its module and the mixer have loaded.
  playWorklet(sound, mixer, port, refused) {
    const context = sound.context;
    Promise.all([context.audioWorklet.addModule(WebAllegroHost.PLAYER_URL), mixer]).then(([, bytes]) => {
      if (sound.closed) return;
      const node = new AudioWorkletNode(context, 'kx52-output', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.postMessage({ port: port, mixer: bytes }, [port, bytes]);
      node.connect(context.destination);
      sound.node = node;
    }, refused);
  },

  // The frames a script node pulls at a time.
  SCRIPT_FRAMES: 1024,

  // Plays through a script node, which mixes each buffer on this thread.
  playScript(sound, mixer, port, refused) {
    mixer.then((bytes) => WebAllegroPlayer.start(port, bytes)).then((player) => {
      if (sound.closed) return;
      const node = sound.context.createScriptProcessor(WebAllegroHost.SCRIPT_FRAMES, 0, 2);
      node.onaudioprocess = (e) => player.render(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      node.connect(sound.context.destination);
      sound.node = node;
    }, refused);
  },
};
