// The page around the game: it fetches the data files, has the game
// worker (game_worker.js) make one game module per level (the bundled
// kx52.cpp first, then any file picked or dropped) on the canvas it hands
// over, holds each at its first frame behind the start screen until a
// key, a click, a tap or a controller button starts it (so the sound
// starts with it), passes on the keys and plays the sound, shows what the
// game writes to stderr, says how to play again once a game is won, lost
// or ended, and scales the canvas.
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
let worker = null;      // the game's thread
let game = null;        // the game shown: held behind a screen, or running
let loading = false;    // a game is being made and is not held yet
let ready = false;      // the game is held at its first frame
let startWanted = false; // a start asked for before the game was ready
let playing = false;    // the game runs: the screens are away
let lastText = null;    // the text file of the game shown
let dataFiles = null;   // the data files, once fetched
let gameCode = null;    // the game's compiled code
let games = 0;          // the games made so far
const gathering = new Map(); // "game number:what" -> the promise's resolve, of gather()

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

// Says on the page why no sound plays (WHY), or nothing once it does.
function showNoSound(why) {
  const line = document.getElementById('nosound');
  line.textContent = why ? 'No sound: ' + why + '.' : '';
  line.hidden = !why;
}

// Shows the start screen, the end screen, or neither.
function showScreen(screen) {
  startScreen.classList.toggle('shown', screen === startScreen);
  endScreen.classList.toggle('shown', screen === endScreen);
}

// Makes a new game on TEXT ({name, bytes}), or on the bundled text, held
// at its first frame; it starts at once when a start was asked for.
async function loadGame(text, start) {
  stopGame();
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
  const paths = {};
  for (const name in files) paths['/' + name] = files[name];
  if (text) paths[textPath] = text.bytes;
  // For the console, and the browser tests: the running game (its files,
  // the counts its worker sends, its sound), and how many games were made.
  game = { id: ++games, files, ran: false, sound: null, webAllegro: { framesShown: 0 } };
  game.gather = gather.bind(null, game);
  window.kx52Game = game;
  window.kx52Games = games;
  worker.postMessage({ id: game.id, load: { code, files: paths, args: textPath ? [textPath] : [] } });
}

// Parts the game shown from the page: its thread stops it, its sound ends.
function stopGame() {
  if (!game) return;
  worker.postMessage({ id: game.id, stop: true });
  if (game.sound) game.sound.close();
  game = null;
}

// What the game worker says of game M.id.
function heard(m) {
  if (m.gathered) {
    gathering.get(m.id + ':' + m.gathered)(m.items);
    gathering.delete(m.id + ':' + m.gathered);
  }
  if (!game || m.id !== game.id) return;
  if (m.counts) Object.assign(game.webAllegro, m.counts,
    { firstFrameAt: m.counts.firstFrameAt - performance.timeOrigin });
  if (m.message !== undefined) showMessage(m.message);
  if (m.held) held();
  if (m.ended && playing && !hint.classList.contains('shown')) {
    hint.textContent = AGAIN;
    hint.classList.add('shown');
  }
  if (m.audioOpen) {
    const channel = new MessageChannel();
    worker.postMessage({ id: game.id, audioPort: channel.port1 }, [channel.port1]);
    game.sound = WebAllegroHost.playSound(m.audioOpen.freq, m.audioOpen.frames, channel.port2, showNoSound);
    game.webAllegro.audio = game.sound;
  }
  if (m.audioClose && game.sound) {
    game.sound.close();
    game.sound = null;
  }
  if (m.exit !== undefined) ended(m.exit);
}

// The game waits at its first frame behind a screen: start it if a start
// was asked for, or say that a key starts it.
function held() {
  loading = false;
  ready = true;
  game.ran = true;
  if (startWanted) release();
  else if (!playing) document.getElementById('go').textContent = 'press a key, click or tap to start';
}

// The game ended with STATUS: the end screen, with the next game waiting
// behind it, so that the gesture that starts it starts its sound too; a
// game that ended in its start-up (a missing text) is made again only
// when asked for.
function ended(status) {
  const ran = game.ran;
  window.kx52ExitStatus = status;
  if (game.sound) game.sound.close();
  game = null;
  loading = false;
  ready = false;
  playing = false;
  hint.classList.remove('shown');
  showScreen(endScreen);
  document.getElementById('again').focus();
  if (ran) loadGame(lastText, false);
}

// Gathers WHAT ('sound': the mixed blocks; 'frames': the times frames were
// shown) of game FROM for MS milliseconds: for the browser checks and the
// benchmark.
async function gather(from, what, ms) {
  worker.postMessage({ id: from.id, gather: what, on: true });
  await new Promise((done) => setTimeout(done, ms));
  const items = new Promise((done) => gathering.set(from.id + ':' + what, done));
  worker.postMessage({ id: from.id, gather: what, on: false });
  return items;
}

// Hands a key (CODE, PRESSED, ASCII) to the running game.
function sendKey(code, pressed, ascii) {
  if (game) worker.postMessage({ id: game.id, key: [code, pressed, ascii] });
}

// Lets the held game run.
function release() {
  playing = true;
  startWanted = false;
  window.kx52ExitStatus = undefined;
  showScreen(null);
  worker.postMessage({ id: game.id, release: true });
  canvas.focus();
}

// A key, click, tap or controller button on a screen: starts the game
// held behind it, or as soon as it is ready.
function begin() {
  if (playing || !worker) return;   // a page that cannot run the game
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
WebAllegroHost.watchKeys(sendKey, () => { if (game) worker.postMessage({ id: game.id, blur: true }); });
watchTouch((code, down) => { if (playing) sendKey(code, down, -1); });
watchGamepads((code, down) => { if (playing) sendKey(code, down, -1); },
  () => { if (!playing) begin(); });
fitCanvas();

// Why this page cannot run the game, or null when it can.
function cannotRun() {
  if (location.protocol === 'file:')
    return 'Opened as a file, the page cannot load the game: ' +
      'serve its folder (python3 -m http.server 8000 in it) and open http://localhost:8000/.';
  if (!canvas.transferControlToOffscreen)
    return 'This browser cannot run the game: it has no OffscreenCanvas ' +
      '(Chrome, Edge, Firefox and Safari 16.4 or newer have it).';
  return null;
}

if (cannotRun()) {
  document.getElementById('go').textContent = cannotRun();
} else {
  // Works offline once loaded, and updates: see sw.js. A worker already
  // there is asked to look for a new one on every load.
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register(new URL('sw.js', location.href))
      .then((registration) => registration.update()).catch(() => {});
  dataFiles = fetchDataFiles();
  gameCode = compileGame();
  // The game's thread, with the canvas it draws on.
  worker = new Worker('game_worker.js');
  worker.onmessage = (e) => heard(e.data);
  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ canvas: offscreen }, [offscreen]);
  reloadIfOld(document.querySelector('base').getAttribute('href').replace(/\/$/, ''))
    .then((old) => { if (!old) loadGame(null, false); });
}
