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

  // Web Audio starts on the page's first key press or click, as browsers
  // ask; from then on a script node pulls each block from the mixer.
  web_audio_open__deps: ['$WebAllegro'],
  web_audio_open: function (freq, frames, buffer) {
    var s = WebAllegro.of();
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return -1;
    var start = function () {
      if (s.audio || s.stopped) return;
      var context;
      try {
        context = new AudioContextClass({ sampleRate: freq });
      } catch (e) {
        return;   // no sound device: the game plays on silent
      }
      var node = context.createScriptProcessor(frames, 0, 2);
      node.onaudioprocess = function (e) {
        if (s.stopped) return;
        _web_digi_mix();
        var block = HEAP16.subarray(buffer >> 1, (buffer >> 1) + frames * 2);
        var left = e.outputBuffer.getChannelData(0);
        var right = e.outputBuffer.getChannelData(1);
        for (var k = 0; k < frames; k++) {
          left[k] = block[2 * k] / 32768;
          right[k] = block[2 * k + 1] / 32768;
        }
        if (Module.webAudioCapture) Module.webAudioCapture.push(Int16Array.from(block));
      };
      node.connect(context.destination);
      context.resume();
      s.audio = { context: context, node: node };
    };
    WebAllegro.listen(window, 'keydown', start);
    WebAllegro.listen(window, 'pointerdown', start);
    return 0;
  },

  web_audio_close__deps: ['$WebAllegro'],
  web_audio_close: function () {
    var s = WebAllegro.of();
    if (s.audio) {
      s.audio.node.disconnect();
      s.audio.context.close();
      s.audio = null;
    }
  },
});
