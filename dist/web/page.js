// The page around the game: it fetches the data files, makes one game
// module per level (the bundled kx52.cpp first, then any file picked or
// dropped), holds each at its first frame behind the start screen until a
// key, a click, a tap or a controller button starts it (so the sound
// starts with it), shows what the game writes to stderr, says how to play
// again once a game is won, lost or ended, and scales the canvas.
'use strict';

// The files the game looks for in its current folder.
const DATA_FILES = ['kx52.cpp', 'sounds.dat', 'tapeswirl.mod'];
// The most the game reads of a text (TEXT_READ_BYTES in the game's source):
// a bigger file is read only that far, as on the desktop.
const TEXT_READ_BYTES = 64 * 1024 * 1024;
const AGAIN = 'Esc or END (Start on a controller) ends this game; then any key or a tap plays again.';

const canvas = document.getElementById('game');
const messages = document.getElementById('messages');
const startScreen = document.getElementById('start');
const endScreen = document.getElementById('ended');
const hint = document.getElementById('hint');
let game = null;        // the module shown: held behind a screen, or running
let loading = false;    // a game is being made and is not held yet
let ready = false;      // the game is held at its first frame
let startWanted = false; // a start asked for before the game was ready
let playing = false;    // the game runs: the screens are away
let lastText = null;    // the text file of the game shown
let dataFiles = null;   // the data files, once fetched
let gameCode = null;    // the game's compiled code

// Fetches each data file once; one that cannot be had is left out, and the
// game then behaves as on the desktop without it.
async function fetchDataFiles() {
  const found = {};
  await Promise.all(DATA_FILES.map(async (name) => {
    try {
      const response = await fetch(name);
      if (response.ok) found[name] = new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      // Offline with nothing cached: the file is missing.
    }
  }));
  return found;
}

// The game's code, compiled once while the data files come, and
// instantiated afresh for every game.
async function compileGame() {
  try {
    return await WebAssembly.compileStreaming(fetch('kx52.wasm'));
  } catch (e) {
    // A server that does not say application/wasm: compile from the bytes.
    return WebAssembly.compile(await (await fetch('kx52.wasm')).arrayBuffer());
  }
}

function showMessage(text) {
  messages.textContent += text + '\n';
}

// Shows the start screen, the end screen, or neither.
function showScreen(screen) {
  startScreen.classList.toggle('shown', screen === startScreen);
  endScreen.classList.toggle('shown', screen === endScreen);
}

// Makes a new game on TEXT ({name, bytes}), or on the bundled text, held
// at its first frame; it starts at once when a start was asked for.
async function loadGame(text, start) {
  if (game) game.webStop();
  game = null;
  loading = true;
  ready = false;
  startWanted = start;
  lastText = text;
  messages.textContent = '';
  hint.classList.remove('shown');
  document.getElementById('level').textContent = 'Level: ' + (text ? text.name : 'kx52.cpp');
  const files = await dataFiles;
  let code;
  try {
    code = await gameCode;
  } catch (e) {
    showMessage('kx52: the game could not be loaded: ' + e.message);
    loading = false;
    return;
  }
  const textPath = text ? '/text/' + text.name.replace(/\//g, '_') : null;
  let ran = false;
  const settings = {
    canvas: canvas,
    arguments: textPath ? [textPath] : [],
    print: (line) => console.log(line),
    printErr: showMessage,
    setTitle: () => {},   // the page keeps its own title
    webHold: true,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code));
      return {};
    },
    preRun: [(module) => {
      game = module;
      // For the console, and the browser tests: the running game, and how
      // many games the page has made.
      window.kx52Game = module;
      window.kx52Games = (window.kx52Games || 0) + 1;
      for (const name in files) module.FS.writeFile('/' + name, files[name]);
      if (text) {
        module.FS.mkdir('/text');
        module.FS.writeFile(textPath, text.bytes);
      }
    }],
    onHold: () => {
      if (settings !== game) return;
      loading = false;
      ready = true;
      ran = true;
      if (startWanted) release();
      else if (!playing) document.getElementById('go').textContent = 'press a key, click or tap to start';
    },
    onExit: (status) => {
      if (settings !== game) return;
      window.kx52ExitStatus = status || 0;   // a main() that returns leaves none
      game = null;
      loading = false;
      ready = false;
      playing = false;
      hint.classList.remove('shown');
      showScreen(endScreen);
      document.getElementById('again').focus();
      // The next game waits behind the end screen, so that the gesture
      // that starts it starts its sound too; a game that ended in its
      // start-up (a missing text) is made again only when asked for.
      if (ran) loadGame(lastText, false);
    },
  };
  await createKx52(settings);
}

// Lets the held game run.
function release() {
  playing = true;
  startWanted = false;
  window.kx52ExitStatus = undefined;
  showScreen(null);
  game.webHold = false;
  canvas.focus();
}

// A key, click, tap or controller button on a screen: starts the game
// held behind it, or as soon as it is ready.
function begin() {
  if (playing || location.protocol === 'file:') return;
  if (ready) release();
  else if (loading) startWanted = true;
  else loadGame(lastText, true);
}

// Reads a picked or dropped file, no further than the game would read it.
async function playFile(file) {
  const bytes = new Uint8Array(await file.slice(0, TEXT_READ_BYTES).arrayBuffer());
  playing = false;
  await loadGame({ name: file.name, bytes: bytes }, true);
}

// The largest whole-number scale that fits the canvas's place beside the
// controls, or a smaller fraction in a place under 640 by 480.
function fitCanvas() {
  const view = document.getElementById('view');
  const fit = Math.min(view.clientWidth / 640, view.clientHeight / 480);
  const scale = fit >= 1 ? Math.floor(fit) : fit;
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
}

// Looks at the message at the centre of the frame shown, once a second:
// "GAME OVER" in red, or "You won!" in green on a field left empty. Then
// the page says how to end the game and play again.
function watchForTheEnd() {
  const red = (r, g, b) => r === 255 && g === 0 && b === 0;
  const green = (r, g, b) => r === 0 && g === 255 && b === 0;
  setInterval(() => {
    const shown = playing && game && game.webAllegro.shown;
    if (!shown || hint.classList.contains('shown')) return;
    const rgba = new Uint8Array(game.HEAPU8.buffer, shown.ptr, shown.width * shown.height * 4);
    // The pixels of rows Y0 to Y1, columns X0 to X1, that pass TEST.
    const count = (test, x0, y0, x1, y1) => {
      let n = 0;
      for (let y = y0; y < y1; y++)
        for (let k = (y * shown.width + x0) * 4; k < (y * shown.width + x1) * 4; k += 4)
          if (test(rgba[k], rgba[k + 1], rgba[k + 2])) n++;
      return n;
    };
    if (count(red, 276, 236, 364, 252) > 20 ||
        (count(green, 276, 236, 364, 252) > 20 && count(green, 0, 120, 640, 230) === 0)) {
      hint.textContent = AGAIN;
      hint.classList.add('shown');
    }
  }, 1000);
}

// Keys that start nothing: the browser's shortcuts, Tab and the modifiers.
function startsGame(e) {
  return !(e.ctrlKey || e.altKey || e.metaKey || e.repeat ||
    /^(Shift|Control|Alt|Meta|OS|Tab|CapsLock|NumLock|ScrollLock|ContextMenu|F\d+)/.test(e.code));
}

// Asks the server for its build without the browser's cache: a page that
// the cache kept (a revisit, a new tab) loads again, once, when the server
// has a newer one. True when it does.
async function reloadIfOld(build) {
  try {
    const response = await fetch(new URL('version.json', location.href), { cache: 'no-store' });
    const latest = (await response.json()).build;
    if (latest && latest !== build && sessionStorage.getItem('kx52-loaded') !== latest) {
      sessionStorage.setItem('kx52-loaded', latest);
      location.reload();
      return true;
    }
  } catch (e) {
    // Offline: the build at hand plays.
  }
  return false;
}

document.getElementById('pick').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  e.target.blur();
  if (file) playFile(file);
});
document.getElementById('again').addEventListener('click', begin);
// The bubbling phase, after the game's own listeners: they take the
// gesture for its sound, and let the start key go by while it is held.
window.addEventListener('keydown', (e) => { if (!playing && startsGame(e)) begin(); });
for (const screen of [startScreen, endScreen])
  screen.addEventListener('pointerdown', (e) => { if (!e.target.closest('label')) begin(); });
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  const file = e.dataTransfer.files[0];
  if (file) playFile(file);
});
window.addEventListener('resize', fitCanvas);
watchTouch((code, down) => { if (playing && game) game.webKey(code, down); });
watchGamepads((code, down) => { if (playing && game) game.webKey(code, down); },
  () => { if (!playing) begin(); });
watchForTheEnd();
fitCanvas();

if (location.protocol === 'file:') {
  document.getElementById('go').textContent = 'Opened as a file, the page cannot load the game: ' +
    'serve its folder (python3 -m http.server 8000 in it) and open http://localhost:8000/.';
} else {
  // Works offline once loaded, and updates: see sw.js. A worker already
  // there is asked to look for a new one on every load.
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register(new URL('sw.js', location.href))
      .then((registration) => registration.update()).catch(() => {});
  dataFiles = fetchDataFiles();
  gameCode = compileGame();
  reloadIfOld(document.querySelector('base').getAttribute('href').replace(/\/$/, ''))
    .then((old) => { if (!old) loadGame(null, false); });
}
