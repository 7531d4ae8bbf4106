// The page around the game: it fetches the data files, starts one game
// module per level (the bundled kx52.cpp first, then any file picked or
// dropped), shows what the game writes to stderr, offers a new game once
// one ends, and scales the canvas to the window.
'use strict';

// The files the game looks for in its current folder.
const DATA_FILES = ['kx52.cpp', 'sounds.dat', 'tapeswirl.mod'];
// The most the game reads of a text (TEXT_READ_BYTES in the game's source):
// a bigger file is read only that far, as on the desktop.
const TEXT_READ_BYTES = 64 * 1024 * 1024;

const canvas = document.getElementById('game');
const messages = document.getElementById('messages');
const ended = document.getElementById('ended');
let game = null;        // the running module
let lastText = null;    // the text file the running game was given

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

const dataFiles = fetchDataFiles();
const gameCode = compileGame();

function showMessage(text) {
  messages.textContent += text + '\n';
}

// Starts a new game on TEXT ({name, bytes}), or on the bundled text.
async function startGame(text) {
  if (game) game.webStop();
  game = null;
  lastText = text;
  messages.textContent = '';
  ended.classList.remove('shown');
  document.getElementById('level').textContent = 'Level: ' + (text ? text.name : 'kx52.cpp');
  const files = await dataFiles;
  let code;
  try {
    code = await gameCode;
  } catch (e) {
    showMessage('kx52: the game could not be loaded: ' + e.message);
    return;
  }
  const textPath = text ? '/text/' + text.name.replace(/\//g, '_') : null;
  const settings = {
    canvas: canvas,
    arguments: textPath ? [textPath] : [],
    print: (line) => console.log(line),
    printErr: showMessage,
    setTitle: () => {},   // the page keeps its own title
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code));
      return {};
    },
    preRun: [(module) => {
      game = module;
      // For the console, and the browser tests: the running game, and how
      // many games the page has started.
      window.kx52Game = module;
      window.kx52Games = (window.kx52Games || 0) + 1;
      for (const name in files) module.FS.writeFile('/' + name, files[name]);
      if (text) {
        module.FS.mkdir('/text');
        module.FS.writeFile(textPath, text.bytes);
      }
    }],
    onExit: (status) => {
      window.kx52ExitStatus = status || 0;   // a main() that returns leaves none
      ended.classList.add('shown');
      document.getElementById('again').focus();
    },
  };
  window.kx52ExitStatus = undefined;
  await createKx52(settings);
  canvas.focus();
}

// Reads a picked or dropped file, no further than the game would read it.
async function playFile(file) {
  const bytes = new Uint8Array(await file.slice(0, TEXT_READ_BYTES).arrayBuffer());
  await startGame({ name: file.name, bytes: bytes });
}

// The largest whole-number scale that fits the window, or a smaller
// fraction on a window under 640 by 480.
function fitCanvas() {
  const stage = document.getElementById('stage');
  const fit = Math.min(stage.clientWidth / 640, stage.clientHeight / 480);
  const scale = fit >= 1 ? Math.floor(fit) : fit;
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
}

document.getElementById('pick').addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  e.target.blur();
  if (file) playFile(file);
});
document.getElementById('again').addEventListener('click', () => startGame(lastText));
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
fitCanvas();

// Works offline once loaded: the service worker keeps a copy of each file.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

startGame(null);
