// The JavaScript half of the browser drivers, on the module's side: the
// canvas, the keys and the sound blocks the page hands over, and the waits
// that give control back to the browser. Linked with --js-library. It
// touches no page: it runs in the page's game worker (an OffscreenCanvas,
// the worker's own animation frames) as well as on a page itself (a
// canvas element), and ports/allegro-web/src/web_host.js is the page's
// half. Everything lives on the module, so a new game made over an old one
// keeps apart from it.
mergeInto(LibraryManager.library, {
  $WebAllegro__deps: ['$callUserCallback'],
  $WebAllegro: {
    // The instance's state: made on first use, dropped by Module.webStop.
    of: function () {
      if (!Module.webAllegro) {
        Module.webAllegro = { stopped: false, framesShown: 0, heldMs: 0, busyMs: 0 };
        Module.webStop = function () {
          var s = Module.webAllegro;
          s.stopped = true;
          if (s.audioPort) s.audioPort.close();
          s.audioPort = null;
        };
      }
      return Module.webAllegro;
    },
    // Runs the program on from a wait, its time counted as busy: the
    // game's own share of its thread.
    resume: function (s, wakeUp) {
      var begun = performance.now();
      callUserCallback(wakeUp);
      s.busyMs += performance.now() - begun;
    },
  },

  // Both waits resume the program as one of the runtime's own callbacks, so
  // that a main() that returns after them ends the runtime (onExit).
  // While the page holds the game (Module.webHold, its start screen) no
  // frame wait ends and the game's clock stands still, so the game starts
  // from where start-up left it once the page lets go; Module.onHold is
  // told when the game first waits held.
  web_wait_frame__deps: ['$WebAllegro'],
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
        WebAllegro.resume(s, wakeUp);
      };
      requestAnimationFrame(frame);
    });
  },

  web_sleep__deps: ['$WebAllegro'],
  web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(function () {
        var s = WebAllegro.of();
        if (!s.stopped) WebAllegro.resume(s, wakeUp);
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
    // The canvas keeps its one context for every game drawn on it: Firefox
    // refuses a second getContext on a canvas handed to a worker.
    if (!s.canvas.webContext) s.canvas.webContext = s.canvas.getContext('2d');
    s.context = s.canvas.webContext;
  },

  web_canvas_close: function () {
  },

  // Puts W by H RGBA pixels at PTR on the canvas, without a copy, then
  // tells Module.onPresent.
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
    if (Module.onPresent) Module.onPresent(s);
  },

  web_set_title: function (title) {
    if (Module.setTitle) Module.setTitle(UTF8ToString(title));
  },

  web_message: function (text) {
    err(UTF8ToString(text).replace(/\n$/, ''));
  },

  // The keys the page hands over: Module.webKey(code, pressed, ascii) with
  // a key's physical code ("Space", "KeyA"), and Module.webReleaseKeys()
  // when the page loses the focus, which lets every key go, as the X
  // driver does when its window loses the focus. A key pressed while the
  // page holds the game is not the game's.
  web_keyboard_open__deps: ['$WebAllegro'],
  web_keyboard_open: function () {
    var s = WebAllegro.of();
    s.keysDown = {};
    var send = function (code, pressed, ascii) {
      stringToUTF8(code, _web_key_code_buffer(), 32);
      return _web_key_event(pressed, ascii);
    };
    Module.webKey = function (code, pressed, ascii) {
      if (pressed && Module.webHold) return;
      if (send(code, pressed ? 1 : 0, ascii === undefined ? -1 : ascii)) {
        if (pressed) s.keysDown[code] = true;
        else delete s.keysDown[code];
      }
    };
    Module.webReleaseKeys = function () {
      Object.keys(s.keysDown).forEach(function (code) { send(code, 0, -1); });
      s.keysDown = {};
    };
  },

  web_keyboard_close__deps: ['$WebAllegro'],
  web_keyboard_close: function () {
    WebAllegro.of().keysDown = {};
  },

  // The sound: the mixer runs in the page's player (an AudioWorklet, or a
  // script node where worklets are missing), and the driver sends it what
  // the game does with its voices. The driver asks the page through
  // Module.onAudioOpen(freq, frames); the page answers with
  // Module.webAudioPort(port), a message port to its player. Every message
  // to the player is a list, in order, of the driver's voice calls (an
  // Int32Array record each) and of sample data ({sample, size, at, bytes}:
  // SIZE bytes in all of the sample the game knows as SAMPLE, BYTES of them
  // from AT); its first is {open: [voices, freq, frames, quality]}. What
  // the game does in one run of its thread goes in one message, when that
  // run ends. The player reports, after every few renders, an Int32Array:
  // the last call it applied, the underruns it counted, the renders it
  // made, then each voice's position; and, while Module.webAudioCapture is
  // an array, each render as an Int16Array. A page with no such hook has
  // no sound.
  web_audio_open__deps: ['$WebAllegro'],
  web_audio_open: function (freq, frames, voices, quality, positions) {
    var s = WebAllegro.of();
    if (!Module.onAudioOpen) return -1;
    // Counts for the page's benchmark: renders made and the player's
    // underruns (the music come into a part the game had not refilled).
    s.audioBlocks = 0;
    s.audioUnderruns = 0;
    s.audioSent = new Map();
    s.audioPending = [{ open: [voices, freq, frames, quality] }];
    s.audioCapturing = false;
    // Posts what is pending, once the port has come.
    s.audioFlush = function () {
      s.audioFlushing = false;
      if (!s.audioPort || !s.audioPending.length) return;
      var list = s.audioPending;
      s.audioPending = [];
      s.audioPort.postMessage(list, list.filter(function (e) { return e.bytes; })
        .map(function (e) { return e.bytes.buffer; }));
    };
    s.audioSend = function (entry) {
      s.audioPending.push(entry);
      if (!s.audioFlushing) queueMicrotask(s.audioFlush);
      s.audioFlushing = true;
    };
    Module.webAudioPort = function (port) {
      if (s.stopped) return;
      if (s.audioPort) s.audioPort.close();
      s.audioPort = port;
      port.onmessage = function (e) {
        var d = e.data;
        if (d instanceof Int16Array) {
          if (Module.webAudioCapture) Module.webAudioCapture.push(d);
          return;
        }
        HEAP32.set(d.subarray(3, 3 + voices), positions >> 2);
        _web_digi_report(d[0]);
        s.audioUnderruns = d[1];
        s.audioBlocks = d[2];
        var capturing = !!Module.webAudioCapture;
        if (capturing !== s.audioCapturing) port.postMessage({ capture: capturing });
        s.audioCapturing = capturing;
      };
      s.audioFlush();
    };
    Module.onAudioOpen(freq, frames);
    return 0;
  },

  web_audio_call__deps: ['$WebAllegro'],
  web_audio_call: function (record) {
    var s = WebAllegro.of();
    s.audioSend(HEAP32.slice(record >> 2, (record >> 2) + 12));
  },

  // A sample's data goes once, the first time a voice takes it.
  web_audio_sample__deps: ['$WebAllegro'],
  web_audio_sample: function (id, data, bytes) {
    var s = WebAllegro.of();
    if (s.audioSent.get(id) === bytes) return;
    s.audioSent.set(id, bytes);
    s.audioSend({ sample: id, size: bytes, at: 0, bytes: HEAPU8.slice(data, data + bytes) });
  },

  // An audio stream's filled range.
  web_audio_fill__deps: ['$WebAllegro'],
  web_audio_fill: function (id, data, at, bytes) {
    var s = WebAllegro.of();
    s.audioSend({ sample: id, size: s.audioSent.get(id), at: at, bytes: HEAPU8.slice(data, data + bytes) });
  },

  web_audio_close__deps: ['$WebAllegro'],
  web_audio_close: function () {
    var s = WebAllegro.of();
    if (s.audioPort) s.audioPort.close();
    s.audioPort = null;
    if (Module.onAudioClose) Module.onAudioClose();
  },
});
