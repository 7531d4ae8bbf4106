// The game's thread: the page (page.js) hands this worker its canvas, and
// for each game the compiled code and the files; the game module runs
// here, drawing on the canvas, so the page's own thread stays free. What
// the page must know comes back as messages: the game held at its first
// frame, its messages, its end, its counts, its wish to play sound, and a
// game won or lost on the frame shown. The game draws on a canvas of its
// own, 640 by 480, which each frame is copied onto the page's, enlarged
// the whole number of times the page asks for (1 unless the browser then
// reduces it smoothly to fill the room). The build puts this file at the
// head of the game's kx52.js (cmake/web.cmake), which defines createKx52
// after it: the page starts kx52.js as this worker.
'use strict';

let canvas = null;   // the page's canvas, handed over once
let shown = null;    // its 2D context
let enlarge = 1;     // the page's canvas's pixels per game pixel
const drawn = new OffscreenCanvas(640, 480);   // the game's canvas
let game = null;     // the module running, and its number
let gameId = 0;

// Sends the page a message of the running game.
function tell(message) {
  postMessage({ id: gameId, ...message });
}

// The counts the page mirrors: frames shown, when the first came (on the
// clock since the Unix epoch, which the page and this worker share), the
// game's busy time on this thread, and the sound's renders and underruns.
function counts(s) {
  return {
    framesShown: s.framesShown, firstFrameAt: performance.timeOrigin + s.firstFrameAt,
    busyMs: s.busyMs, audioBlocks: s.audioBlocks, audioUnderruns: s.audioUnderruns,
  };
}

// Whether the frame shown carries the game's end: "GAME OVER" in red, or
// "You won!" in green on a field left empty.
function showsTheEnd(module) {
  const shown = module.webAllegro.shown;
  const rgba = new Uint8Array(module.HEAPU8.buffer, shown.ptr, shown.width * shown.height * 4);
  const red = (r, g, b) => r === 255 && g === 0 && b === 0;
  const green = (r, g, b) => r === 0 && g === 255 && b === 0;
  // The pixels of rows Y0 to Y1, columns X0 to X1, that pass TEST.
  const count = (test, x0, y0, x1, y1) => {
    let n = 0;
    for (let y = y0; y < y1; y++)
      for (let k = (y * shown.width + x0) * 4; k < (y * shown.width + x1) * 4; k += 4)
        if (test(rgba[k], rgba[k + 1], rgba[k + 2])) n++;
    return n;
  };
  return count(red, 276, 236, 364, 252) > 20 ||
    (count(green, 276, 236, 364, 252) > 20 && count(green, 0, 120, 640, 230) === 0);
}

// Copies the game's canvas onto the page's, ENLARGE times larger, each
// pixel a square of one colour.
function copyShown() {
  if (!canvas) return;
  if (canvas.width !== drawn.width * enlarge || canvas.height !== drawn.height * enlarge) {
    canvas.width = drawn.width * enlarge;
    canvas.height = drawn.height * enlarge;
  }
  if (!shown) shown = canvas.getContext('2d');
  shown.imageSmoothingEnabled = false;
  shown.drawImage(drawn, 0, 0, canvas.width, canvas.height);
}

// After each frame: the frame onto the page's canvas, the counts every
// tenth frame (the first among them), and once a second a look for the
// game's end.
function presented(module, s) {
  if (module !== game) return;
  copyShown();
  if (s.framesShown % 10 === 1) tell({ counts: counts(s) });
  if (s.framesShown % 60 === 0 && showsTheEnd(module)) tell({ ended: true });
}

// Makes game ID from CODE (a compiled WebAssembly.Module) with FILES
// ({name: bytes}) in its folder and ARGS on its command line, held at its
// first frame until the page lets it go.
function load(id, code, files, args) {
  if (game) game.webStop();
  game = null;
  gameId = id;
  const settings = {
    canvas: drawn,
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => tell({ message: line }),
    setTitle: () => {},   // the page keeps its own title
    webHold: true,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code));
      return {};
    },
    preRun: [(module) => {
      game = module;
      for (const path in files) {
        module.FS.mkdirTree(path.replace(/\/[^/]*$/, '') || '/');
        module.FS.writeFile(path, files[path]);
      }
    }],
    onHold: () => { if (settings === game) tell({ held: true }); },
    onPresent: (s) => presented(settings, s),
    onAudioOpen: (freq, frames) => { if (settings === game) tell({ audioOpen: { freq, frames } }); },
    onAudioClose: () => { if (settings === game) tell({ audioClose: true }); },
    onExit: (status) => {
      if (settings !== game) return;
      game = null;
      tell({ exit: status || 0 });   // a main() that returns leaves none
    },
  };
  createKx52(settings);
}

// Starts or ends gathering WHAT ('sound', the mixed blocks, or 'frames',
// the times they were shown) of the running game; an end sends the page
// what was gathered, nothing when the game is gone.
function gather(what, on) {
  let items = [];
  if (game && what === 'sound') {
    items = game.webAudioCapture || [];
    game.webAudioCapture = on ? [] : null;
  }
  if (game && what === 'frames') {
    items = game.webAllegro.presentTimes || [];
    game.webAllegro.presentTimes = on ? [] : null;
  }
  if (!on) tell({ gathered: what, items });
}

onmessage = (e) => {
  const m = e.data;
  if (m.canvas) canvas = m.canvas;
  if (m.enlarge) {
    enlarge = m.enlarge;
    copyShown();
  }
  if (m.load) load(m.id, m.load.code, m.load.files, m.load.args);
  if (m.id !== gameId) return;
  if (m.gather) gather(m.gather, m.on);
  if (!game) return;
  if (m.release) game.webHold = false;
  if (m.key && game.webKey) game.webKey(...m.key);
  if (m.blur && game.webReleaseKeys) game.webReleaseKeys();
  if (m.audioPort && game.webAudioPort) game.webAudioPort(m.audioPort);
  if (m.stop) {
    game.webStop();
    game = null;
  }
};
