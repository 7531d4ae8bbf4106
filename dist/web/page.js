// The page around the game: it fetches the data files, has the game
// worker (game_worker.js) make one game module per level (the bundled
// kx52.cpp first, then any file picked or dropped) on the canvas it hands
// over, holds each at its first frame behind the start screen until a
// key, a click, a tap or a controller button starts it (so the sound
// starts with it), passes on the keys and plays the sound, shows what the
// game writes to stderr, says how to play again once a game is won, lost
// or ended, and scales the canvas. A text pasted or shared with the
// installed app (sw.js keeps it) is a level like a file.
'use strict';

// The files the game looks for in its current folder, but sounds.dat,
// which the game's module makes there itself.
const DATA_FILES = ['kx52.cpp', 'tapeswirl.mod'];
// The most the game reads of a text (TEXT_READ_BYTES in the game's source):
// a bigger file is read only that far, as on the desktop.
const TEXT_READ_BYTES = 64 * 1024 * 1024;
const AGAIN = 'Esc or END (Start on a controller) ends this game; then any key or a tap plays again.';
// A whole number of device pixels per game pixel is kept while it fills
// at least this share of the room's width or height; below it, the
// picture is enlarged a whole number of times and smoothly reduced to fill
// the room, so every game pixel is as wide as every other.
const WHOLE_SHARE = 2 / 3;
// The sizes of the files fetched, for the progress bar ({name: bytes}).
const SIZES = Object.fromEntries(document.querySelector('meta[name=kx52-sizes]').content
  .split(',').map((entry) => entry.split(':')).filter((entry) => entry.length === 2)
  .map(([name, size]) => [name, Number(size)]));
// The build this page belongs to: the folder its files lie in.
const BUILD = document.querySelector('base').getAttribute('href').replace(/\/$/, '');

const canvas = document.getElementById('game');
const messages = document.getElementById('messages');
const startScreen = document.getElementById('start');
const endScreen = document.getElementById('ended');
const hint = document.getElementById('hint');
const progress = document.getElementById('progress');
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
let enlarged = 1;       // the whole-number enlargement the worker draws at
let arrived = 0;        // bytes of the fetched files that have arrived
const gathering = new Map(); // "game number:what" -> the promise's resolve, of gather()

// RESPONSE with its body counted into the progress bar as it arrives.
function counted(response) {
  if (!response.ok || !response.body) return response;
  const reader = response.body.getReader();
  const body = new ReadableStream({
    async pull(controller) {
      const { done, value } = await reader.read();
      if (done) {
        controller.close();
        return;
      }
      arrived += value.length;
      const expected = Object.values(SIZES).reduce((a, b) => a + b, 0);
      if (expected) progress.value = Math.min(1, arrived / expected);
      controller.enqueue(value);
    },
  });
  return new Response(body, { headers: response.headers });
}

// Fetches each data file once; one that cannot be had is left out, and the
// game then behaves as on the desktop without it. Null when one was not
// found and the server has a newer build: the page loads that one.
async function fetchDataFiles() {
  const found = {};
  let missing = false;
  await Promise.all(DATA_FILES.map(async (name) => {
    try {
      const response = counted(await fetch(name));
      if (response.ok) found[name] = new Uint8Array(await response.arrayBuffer());
      else missing = true;
    } catch (e) {
      // Offline with nothing cached: the file is missing.
    }
  }));
  return missing && await reloadIfOld() ? null : found;
}

// The game's code, compiled once while the data files come, and
// instantiated afresh for every game. index.html's head asked for it
// already (its preload): this fetch, the same URL, a plain fetch()'s
// mode and credentials, takes what came of that.
async function compileGame() {
  try {
    return await WebAssembly.compileStreaming(fetch('kx52.wasm').then(counted));
  } catch (e) {
    // A server that does not say application/wasm: compile from the bytes.
    const response = await fetch('kx52.wasm');
    if (!response.ok) throw new Error('kx52.wasm: ' + response.status);
    return WebAssembly.compile(await response.arrayBuffer());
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
  if (!files) return;   // the page loads the server's newer build
  let code;
  try {
    code = await gameCode;
  } catch (e) {
    if (!await reloadIfOld()) cannotLoad(e.message);
    return;
  }
  progress.classList.add('done');
  // The name as a file of the module's folder: no slash, and never "." or "..".
  const name = text ? text.name.replace(/\//g, '_').replace(/^\.{0,2}$/, '_$&') : null;
  const textPath = text ? '/text/' + name : null;
  const paths = {};
  for (const name in files) paths['/' + name] = files[name];
  if (text) paths[textPath] = text.bytes;
  // For the console, and the browser tests: the running game (its files,
  // its text, the counts its worker sends, its sound), and how many games
  // were made.
  game = { id: ++games, files, level: text, ran: false, sound: null, webAllegro: { framesShown: 0 } };
  game.gather = gather.bind(null, game);
  window.kx52Game = game;
  window.kx52Games = games;
  worker.postMessage({ id: game.id, load: { code, files: paths, args: textPath ? [textPath] : [] } });
}

// Says that the game could not be loaded, and why (REASON).
function cannotLoad(reason) {
  showMessage('kx52: the game could not be loaded: ' + reason);
  document.getElementById('go').textContent = 'The game could not be loaded.';
  loading = false;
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
  if (m.unloadable) {
    reloadIfOld().then((old) => { if (!old) cannotLoad(m.unloadable); });
    return;
  }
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
  registerWorker();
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
  document.getElementById('again').focus({ focusVisible: true });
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

// Reads a picked, dropped, pasted or shared file, no further than the
// game would read it, and plays it; START asks for the game to start at
// once. A folder, or a file the browser cannot read, is refused in a line.
async function playFile(file, start = true) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.slice(0, TEXT_READ_BYTES).arrayBuffer());
  } catch (e) {
    refuse(`kx52: '${file.name}' cannot be read: a folder, or a file the browser cannot open. Drop a file.`);
    return;
  }
  playing = false;
  await loadGame({ name: file.name || 'text', bytes: bytes }, start);
}

// Says in one line why nothing new plays.
function refuse(line) {
  messages.textContent = line + '\n';
}

// Plays the text TEXT (a string) as the level NAME.
function playText(name, text, start = true) {
  return playFile(new File([text], name, { type: 'text/plain' }), start);
}

// What a paste holds: a file, else its text, else nothing.
function pasted(data) {
  if (data.files.length) return data.files[0];
  const text = data.getData('text/plain');
  return text ? new File([text], 'pasted text', { type: 'text/plain' }) : null;
}

// The "Paste a text" control: the clipboard's text as the level.
async function pasteText() {
  let text = '';
  try {
    text = await navigator.clipboard.readText();
  } catch (e) {
    // Refused, or no clipboard to read: said below.
  }
  if (text) playText('pasted text', text);
  else refuse('kx52: the browser gave the page no text to paste: copy one, then press Ctrl+V here.');
}

// A text shared with the installed app: the service worker kept it for
// the page it opened (sw.js); it becomes the level, held behind the start
// screen. True when there was one.
async function takeShared() {
  if (!new URLSearchParams(location.search).has('shared') || !('caches' in window)) return false;
  history.replaceState(null, '', location.pathname);
  const store = await caches.open('shared-kx52');
  const key = new URL('shared', location.href).href;   // sw.js's, beside the page
  const response = await store.match(key);
  if (!response) return false;
  await store.delete(key);
  const name = decodeURIComponent(response.headers.get('X-Name') || 'shared text');
  await playFile(new File([await response.blob()], name), false);
  return true;
}

// Sizes the canvas in its place beside the controls: a whole number of
// device pixels per game pixel where the largest fills the room well
// enough; elsewhere it fills the room, drawn by the worker a whole number
// of times larger and reduced smoothly by the browser.
function fitCanvas() {
  const view = document.getElementById('view');
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(view.clientWidth * ratio / 640, view.clientHeight * ratio / 480);
  const whole = Math.floor(fit);
  const sharp = whole >= 1 && whole >= fit * WHOLE_SHARE;
  const scale = (sharp ? whole : fit) / ratio;
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
  canvas.classList.toggle('smooth', !sharp);
  canvas.classList.add('sized');
  const enlarge = sharp ? 1 : Math.max(1, Math.ceil(fit));
  if (enlarge !== enlarged) {
    enlarged = enlarge;
    if (worker) worker.postMessage({ enlarge });
  }
}

// Keys that start nothing: the browser's shortcuts, Tab and the modifiers.
function startsGame(e) {
  return !(e.ctrlKey || e.altKey || e.metaKey || e.repeat ||
    /^(Shift|Control|Alt|Meta|OS|Tab|CapsLock|NumLock|ScrollLock|ContextMenu|F\d+)/.test(e.code));
}

// Asks the server for its build without the browser's cache: a page that
// the cache kept (a revisit, a new tab) loads again, once, when the server
// has a newer one. True when it does.
async function reloadIfOld() {
  try {
    const response = await fetch(new URL('version.json', location.href), { cache: 'no-store' });
    const latest = (await response.json()).build;
    if (latest && latest !== BUILD && sessionStorage.getItem('kx52-loaded') !== latest) {
      sessionStorage.setItem('kx52-loaded', latest);
      location.reload();
      return true;
    }
  } catch (e) {
    // Offline: the build at hand plays.
  }
  return false;
}

// Lets the service worker in (sw.js: the page offline, and shares), once
// the game's files have come, so that what it stores comes from the
// browser's cache rather than a second time over the network. A worker
// already there is asked to look for a new one on every load.
function registerWorker() {
  if (!('serviceWorker' in navigator) || registerWorker.done) return;
  registerWorker.done = true;
  navigator.serviceWorker.register(new URL('sw.js', location.href))
    .then((registration) => registration.update()).catch(() => {});
}

// Whether E is Enter or Space on one of the page's buttons.
function pressesButton(e) {
  return e.target instanceof Element && e.target.closest('button') &&
    ['Enter', 'NumpadEnter', 'Space'].includes(e.code);
}

const pick = document.getElementById('pick');
pick.addEventListener('change', (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (file) playFile(file);
});
for (const button of document.querySelectorAll('button.pick'))
  button.addEventListener('click', () => pick.click());
for (const button of document.querySelectorAll('button.paste'))
  button.addEventListener('click', pasteText);
document.getElementById('again').addEventListener('click', begin);
// Enter and Space press a button, away from a game: the game's key
// handling keeps Space from the page, so the page presses it itself.
document.addEventListener('keydown', (e) => {
  if (playing || !pressesButton(e)) return;
  e.preventDefault();
  if (!e.repeat) e.target.closest('button').click();
});
// The bubbling phase, after the game's own listeners: they take the
// gesture for its sound, and let the start key go by while it is held.
window.addEventListener('keydown', (e) => { if (!playing && startsGame(e) && !pressesButton(e)) begin(); });
for (const screen of [startScreen, endScreen])
  screen.addEventListener('pointerdown', (e) => { if (!e.target.closest('button')) begin(); });
document.addEventListener('paste', (e) => {
  const file = pasted(e.clipboardData);
  if (!file) return;
  e.preventDefault();
  playFile(file);
});
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  const item = e.dataTransfer.items[0];
  const entry = item && item.webkitGetAsEntry && item.webkitGetAsEntry();
  if (entry && entry.isDirectory) refuse(`kx52: '${entry.name}' is a folder: drop a file to play it.`);
  else if (e.dataTransfer.files[0]) playFile(e.dataTransfer.files[0]);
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

// Fetches the game's files, starts its worker and makes the first game.
function startPage() {
  dataFiles = fetchDataFiles();
  gameCode = compileGame();
  // The game's thread (game_worker.js, at the head of kx52.js), with the
  // canvas it draws on.
  worker = new Worker('kx52.js');
  worker.onmessage = (e) => heard(e.data);
  // A worker script that did not come (a build the server no longer has).
  worker.onerror = (e) => heard({ unloadable: e.message || 'its worker stopped' });
  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ canvas: offscreen, enlarge: enlarged }, [offscreen]);
  reloadIfOld()
    .then(async (old) => { if (!old && !await takeShared()) loadGame(null, false); });
}

if (cannotRun()) document.getElementById('go').textContent = cannotRun();
// After the first paint: the start screen shows before the game's bytes
// take the link.
else requestAnimationFrame(() => setTimeout(startPage, 0));
