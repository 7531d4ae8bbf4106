// The JavaScript half of the browser drivers: the canvas, the page's keys,
// Web Audio and the waits that hand control back to the browser. Linked
// with --js-library; everything lives on the module, so two games on one
// page (a new level started over an old one) keep apart.
mergeInto(LibraryManager.library, {
  $WebAllegro: {
    // The instance's state: made on first use, dropped by Module.webStop.
    of: function () {
      if (!Module.webAllegro) {
        Module.webAllegro = { stopped: false, listeners: [], framesShown: 0, heldMs: 0 };
        Module.webStop = function () {
          var s = Module.webAllegro;
          s.stopped = true;
          s.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2], true); });
          s.listeners = [];
          if (s.audio) s.audio.context.close();
          s.audio = null;
        };
      }
      return Module.webAllegro;
    },
    listen: function (target, type, handler) {
      target.addEventListener(type, handler, true);
      WebAllegro.of().listeners.push([target, type, handler]);
    },
    // The keys that scroll the page or move its focus when left alone.
    pageKeys: ['Space', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
               'PageUp', 'PageDown', 'Home', 'End', 'Backspace'],

    // The worklet's queue, in blocks of 1024 frames at 44100 Hz (23 ms):
    // it asks for blocks 2 at a time, once it holds or awaits no more than
    // AHEAD less 2; AHEAD is 5 at first, so at least 3 blocks (70 ms) ride
    // out a busy page. After each underrun AHEAD grows by 2, up to 16
    // (372 ms): a machine too loaded to answer in time trades the sound's
    // delay for its continuity. Each message to the worklet costs the page
    // more than mixing a block, so they carry two.
    audioQueue: { ahead: 5, batch: 2, grow: 2, most: 16 },

    // The worklet's own code, loaded from a Blob URL so the page needs no
    // file for it. It plays the frames it is sent, 128 at a time, and asks
    // through its port for the blocks it lacks; a render that finds no
    // frame left while the sound plays is an underrun, counted and told.
    worklet: function () {
      class Kx52Output extends AudioWorkletProcessor {
        constructor(options) {
          super();
          this.queue = options.processorOptions.queue;
          this.frames = options.processorOptions.frames;   // of a block
          this.chunks = [];      // Int16Array chunks of stereo frames, the one playing first
          this.played = 0;       // frames of chunks[0] already played
          this.queued = 0;       // frames not yet played
          this.asked = 0;        // blocks asked for that have not come
          this.playing = false;  // a render was filled and none was missed since
          this.underruns = 0;
          this.port.onmessage = (e) => {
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
        process(inputs, outputs) {
          const left = outputs[0][0], right = outputs[0][1];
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
          return true;
        }
      }
      registerProcessor('kx52-output', Kx52Output);
    },

    // Plays through the worklet once its code has loaded: the blocks it
    // asks for are mixed at once and sent in one message.
    playWorklet: function (s, mix, frames) {
      var audio = s.audio, context = audio.context;
      var code = new Blob(['(' + WebAllegro.worklet + ')();'], { type: 'text/javascript' });
      var url = URL.createObjectURL(code);
      context.audioWorklet.addModule(url).then(function () {
        if (s.audio !== audio) return;   // closed while the code loaded
        var node = new AudioWorkletNode(context, 'kx52-output', {
          numberOfInputs: 0, outputChannelCount: [2],
          processorOptions: { queue: WebAllegro.audioQueue, frames: frames },
        });
        node.port.onmessage = function (e) {
          if (s.audio !== audio) return;
          s.audioUnderruns = e.data.underruns;
          s.audioAhead = e.data.ahead;
          var chunk = new Int16Array(e.data.want * frames * 2);
          for (var k = 0; k < e.data.want; k++) mix(chunk, k * frames * 2);
          node.port.postMessage(chunk);
        };
        node.connect(context.destination);
        audio.node = node;
      }, function () {
        // The worklet could not load: the game plays on silent.
      }).finally(function () {
        URL.revokeObjectURL(url);
      });
    },

    // Plays through a script node, which pulls each block on this thread.
    playScript: function (s, mix, frames) {
      var audio = s.audio;
      var node = audio.context.createScriptProcessor(frames, 0, 2);
      var block = new Int16Array(frames * 2);
      node.onaudioprocess = function (e) {
        if (s.audio !== audio) return;
        mix(block, 0);
        var left = e.outputBuffer.getChannelData(0);
        var right = e.outputBuffer.getChannelData(1);
        for (var k = 0; k < frames; k++) {
          left[k] = block[2 * k] / 32768;
          right[k] = block[2 * k + 1] / 32768;
        }
      };
      node.connect(audio.context.destination);
      audio.node = node;
    },
  },

  // Both waits resume the program as one of the runtime's own callbacks, so
  // that a main() that returns after them ends the runtime (onExit).
  // While the page holds the game (Module.webHold, its start screen) no
  // frame wait ends and the game's clock stands still, so the game starts
  // from where start-up left it once the page lets go; Module.onHold is
  // told when the game first waits held.
  web_wait_frame__deps: ['$WebAllegro', '$callUserCallback'],
  web_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      var s = WebAllegro.of();
      var frame = function () {
        if (s.stopped) return;
        if (Module.webHold) {
          if (s.heldSince === undefined) {
            s.heldSince = performance.now();
            if (Module.onHold) Module.onHold();
          }
          requestAnimationFrame(frame);
          return;
        }
        if (s.heldSince !== undefined) s.heldMs += performance.now() - s.heldSince;
        s.heldSince = undefined;
        callUserCallback(wakeUp);
      };
      requestAnimationFrame(frame);
    });
  },

  web_sleep__deps: ['$WebAllegro', '$callUserCallback'],
  web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(function () {
        if (!WebAllegro.of().stopped) callUserCallback(wakeUp);
      }, Math.max(ms, 0));
    });
  },

  // The browser's clock less the time the page held the game.
  web_now__deps: ['$WebAllegro'],
  web_now: function () {
    return performance.now() - WebAllegro.of().heldMs;
  },

  web_canvas_open__deps: ['$WebAllegro'],
  web_canvas_open: function (w, h) {
    var s = WebAllegro.of();
    s.canvas = Module.canvas;
    s.canvas.width = w;
    s.canvas.height = h;
    s.context = s.canvas.getContext('2d');
  },

  web_canvas_close: function () {
  },

  // Puts W by H RGBA pixels at PTR on the canvas, without a copy.
  web_present__deps: ['$WebAllegro'],
  web_present: function (ptr, w, h) {
    var s = WebAllegro.of();
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4);
    s.context.putImageData(new ImageData(pixels, w, h), 0, 0);
    // Where the page finds the frame shown, without reading the canvas back.
    s.shown = { ptr: ptr, width: w, height: h };
    // Counts for the page's checks and its benchmark: frames shown, when
    // the first came, and (when asked for) when each came.
    if (s.framesShown++ === 0) s.firstFrameAt = performance.now();
    if (s.presentTimes) s.presentTimes.push(performance.now());
  },

  web_set_title: function (title) {
    if (Module.setTitle) Module.setTitle(UTF8ToString(title));
  },

  web_message: function (text) {
    err(UTF8ToString(text).replace(/\n$/, ''));
  },

  // The page's key events, and Module.webKey(code, pressed): the keys of
  // the page's other controls (touch, game controllers) by the same codes.
  // A key pressed while the page holds the game is not the game's.
  web_keyboard_open__deps: ['$WebAllegro'],
  web_keyboard_open: function () {
    var s = WebAllegro.of();
    s.keysDown = {};
    var send = function (code, pressed, ascii) {
      stringToUTF8(code, _web_key_code_buffer(), 32);
      return _web_key_event(pressed, ascii);
    };
    var key = function (code, pressed, ascii) {
      if (pressed && Module.webHold) return;
      if (send(code, pressed, ascii)) {
        if (pressed) s.keysDown[code] = true;
        else delete s.keysDown[code];
      }
    };
    var onKey = function (pressed) {
      return function (e) {
        // A press with Ctrl, Alt or Meta is the browser's shortcut; a
        // release always counts, whatever is held, or the key would stay
        // down in the game.
        if (pressed && (e.ctrlKey || e.altKey || e.metaKey)) return;
        if (WebAllegro.pageKeys.indexOf(e.code) >= 0) e.preventDefault();
        if (pressed && e.repeat) return;
        key(e.code, pressed, pressed && e.key.length === 1 ? e.key.charCodeAt(0) & 0xFF : -1);
      };
    };
    Module.webKey = function (code, pressed) {
      key(code, pressed ? 1 : 0, -1);
    };
    WebAllegro.listen(window, 'keydown', onKey(1));
    WebAllegro.listen(window, 'keyup', onKey(0));
    // A page that loses the focus hears no releases: every key is let go,
    // as the X driver does when its window loses the focus.
    WebAllegro.listen(window, 'blur', function () {
      Object.keys(s.keysDown).forEach(function (code) { send(code, 0, -1); });
      s.keysDown = {};
    });
  },

  web_keyboard_close__deps: ['$WebAllegro'],
  web_keyboard_close: function () {
    WebAllegro.of().keysDown = {};
  },

  // Web Audio starts with the page's first key press or click, as browsers
  // ask, or at once on a page that has had one. The mixer runs here, a
  // block at a time, and an AudioWorklet plays the blocks on the audio
  // thread. A page without worklets (they need a secure context: served
  // over plain http from another machine) plays through a script node.
  web_audio_open__deps: ['$WebAllegro'],
  web_audio_open: function (freq, frames, buffer) {
    var s = WebAllegro.of();
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return -1;
    // Counts for the page's benchmark: blocks mixed, the worklet's
    // underruns (renders that found no block while the sound played) and
    // the blocks it now keeps ahead.
    s.audioBlocks = 0;
    s.audioUnderruns = 0;
    // Mixes the next block into TO from index AT, left and right interleaved.
    var mix = function (to, at) {
      _web_digi_mix();
      s.audioBlocks++;
      var block = HEAP16.subarray(buffer >> 1, (buffer >> 1) + frames * 2);
      to.set(block, at);
      if (Module.webAudioCapture) Module.webAudioCapture.push(block.slice());
    };
    var start = function () {
      if (s.stopped) return;
      if (s.audio) {
        // A context made before the browser allowed sound waits for this.
        if (s.audio.context.state === 'suspended') s.audio.context.resume();
        return;
      }
      var context;
      try {
        context = new AudioContextClass({ sampleRate: freq });
      } catch (e) {
        return;   // no sound device: the game plays on silent
      }
      s.audio = { context: context };
      if (context.audioWorklet) WebAllegro.playWorklet(s, mix, frames);
      else WebAllegro.playScript(s, mix, frames);
      context.resume();
    };
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) start();
    WebAllegro.listen(window, 'keydown', start);
    WebAllegro.listen(window, 'pointerdown', start);
    return 0;
  },

  web_audio_close__deps: ['$WebAllegro'],
  web_audio_close: function () {
    var s = WebAllegro.of();
    if (s.audio) {
      if (s.audio.node) s.audio.node.disconnect();
      s.audio.context.close();
      s.audio = null;
    }
  },
});
