// The page's half of the browser drivers: what only a page can do for a
// game module running in a worker. It turns the page's key events into
// the module's keys, and plays the module's sound blocks through Web
// Audio. A plain script; it defines WebAllegroHost.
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

  // The player's queue, in blocks of FRAMES frames at 44100 Hz (1024, 23
  // ms): it asks for blocks 2 at a time, once it holds or awaits no more
  // than AHEAD less 2; AHEAD is 5 at first, so at least 3 blocks (70 ms)
  // ride out a busy worker. After each underrun AHEAD grows by 2, up to 16
  // (372 ms): a machine too loaded to answer in time trades the sound's
  // delay for its continuity. Each message costs more than mixing a
  // block, so they carry two.
  QUEUE: { ahead: 5, batch: 2, grow: 2, most: 16 },

  // The player, the same code on the audio thread and on the page: it
  // plays the frames it is sent through PORT, and asks there for the
  // blocks it lacks; a render that finds no frame left while the sound
  // plays is an underrun, counted and told.
  Player: class {
    constructor(port, queue, frames) {
      this.port = port;
      this.queue = queue;
      this.frames = frames;
      this.chunks = [];      // Int16Array chunks of stereo frames, the one playing first
      this.played = 0;       // frames of chunks[0] already played
      this.queued = 0;       // frames not yet played
      this.asked = 0;        // blocks asked for that have not come
      this.playing = false;  // a render was filled and none was missed since
      this.underruns = 0;
      port.onmessage = (e) => {
        this.chunks.push(e.data);
        this.queued += e.data.length >> 1;
        this.asked -= (e.data.length >> 1) / this.frames;
      };
      this.ask(false);
    }
    ask(underrun) {
      const q = this.queue;
      const want = q.ahead - this.asked - Math.ceil(this.queued / this.frames);
      if (want >= q.batch || (underrun && want > 0)) {
        this.asked += want;
        this.port.postMessage({ want: want, underruns: this.underruns, ahead: q.ahead });
      }
    }
    // Fills LEFT and RIGHT with what is queued, silence after it.
    render(left, right) {
      let k = 0;
      while (k < left.length && this.chunks.length) {
        const chunk = this.chunks[0], frames = chunk.length >> 1;
        for (; k < left.length && this.played < frames; k++, this.played++) {
          left[k] = chunk[2 * this.played] / 32768;
          right[k] = chunk[2 * this.played + 1] / 32768;
        }
        if (this.played === frames) {
          this.chunks.shift();
          this.played = 0;
        }
      }
      this.queued -= k;
      left.fill(0, k);
      right.fill(0, k);
      const underrun = k < left.length && this.playing;
      if (underrun) {
        this.underruns++;
        this.queue.ahead = Math.min(this.queue.ahead + this.queue.grow, this.queue.most);
      }
      this.playing = k === left.length;
      this.ask(underrun);
    }
  },

  // The worklet's code, the player inside a processor, loaded from a Blob
  // URL so the site needs no file for it. Its port gets the port to the
  // module first.
  workletCode() {
    return 'const Player = ' + WebAllegroHost.Player.toString() + ';\n' +
      'registerProcessor("kx52-output", class extends AudioWorkletProcessor {\n' +
      '  constructor(options) {\n' +
      '    super();\n' +
      '    const o = options.processorOptions;\n' +
      '    this.port.onmessage = (e) => { this.player = new Player(e.data, o.queue, o.frames); };\n' +
      '  }\n' +
      '  process(inputs, outputs) {\n' +
      '    if (this.player) this.player.render(outputs[0][0], outputs[0][1]);\n' +
      '    return true;\n' +
      '  }\n' +
      '});\n';
  },

  // Plays blocks of FRAMES stereo frames at FREQ Hz that the module sends
  // through PORT: an AudioWorklet plays them on the audio thread. A page
  // without worklets (they need a secure context: served over plain http
  // from another machine) plays through a script node on its own thread.
  // Web Audio starts with the page's first key press or click, as
  // browsers ask, or at once on a page that has had one. Returns the sound
  // ({context, node}, node once it plays) with its close().
  playSound(freq, frames, port) {
    const sound = { context: null, node: null, closed: false };
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    const start = () => {
      if (sound.closed || !AudioContextClass) return;
      if (sound.context) {
        // A context made before the browser allowed sound waits for this.
        if (sound.context.state === 'suspended') sound.context.resume();
        return;
      }
      try {
        sound.context = new AudioContextClass({ sampleRate: freq });
      } catch (e) {
        return;   // no sound device: the game plays on silent
      }
      if (sound.context.audioWorklet) WebAllegroHost.playWorklet(sound, frames, port);
      else WebAllegroHost.playScript(sound, frames, port);
      sound.context.resume();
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

  // Plays through the worklet once its code has loaded.
  playWorklet(sound, frames, port) {
    const context = sound.context;
    const url = URL.createObjectURL(new Blob([WebAllegroHost.workletCode()], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(() => {
      if (sound.closed) return;
      const node = new AudioWorkletNode(context, 'kx52-output', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { queue: WebAllegroHost.QUEUE, frames: frames },
      });
      node.port.postMessage(port, [port]);
      node.connect(context.destination);
      sound.node = node;
    }, () => {
      // The worklet could not load: the game plays on silent.
    }).finally(() => URL.revokeObjectURL(url));
  },

  // Plays through a script node, which pulls each block on this thread.
  playScript(sound, frames, port) {
    const node = sound.context.createScriptProcessor(frames, 0, 2);
    const player = new WebAllegroHost.Player(port, { ...WebAllegroHost.QUEUE }, frames);
    node.onaudioprocess = (e) => player.render(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
    node.connect(sound.context.destination);
    sound.node = node;
  },
};
