// The page's other controls, turned into the key codes the game reads: the
// on-screen controls of a touch screen, and game controllers through the
// Gamepad API.
'use strict';

// Turns on the touch layout (touch.css) where the browser did not, on a
// screen whose main pointer is not a finger; a device that is never
// touched never shows the touch controls.
function useTouchLayout() {
  const layout = document.getElementById('touch-layout');
  if (layout.media === 'all') return;
  layout.media = 'all';
  window.dispatchEvent(new Event('resize'));
}

// The control under a point, or null.
function controlAt(x, y) {
  const element = document.elementFromPoint(x, y);
  return element && element.closest('.control');
}

// Watches the touch controls: KEY(code, pressed) is told when a control
// is first held and when the last finger leaves it. Each finger counts on
// its own, so one thumb moves while the other fires, and a thumb that
// slides from one control to another lets the first go and holds the
// next; END is held only by a finger put down on it.
function watchTouch(key) {
  const fingers = new Map();   // pointerId -> the control it holds, or null
  const heldControls = () => new Set([...fingers.values()].filter(Boolean));
  const put = (id, control) => {
    const before = heldControls();
    fingers.set(id, control);
    const after = heldControls();
    for (const c of after) if (!before.has(c)) { c.classList.add('down'); key(c.dataset.key, true); }
    for (const c of before) if (!after.has(c)) { c.classList.remove('down'); key(c.dataset.key, false); }
  };
  const lift = (e) => {
    if (!fingers.has(e.pointerId)) return;
    put(e.pointerId, null);
    fingers.delete(e.pointerId);
  };
  document.addEventListener('pointerdown', (e) => {
    const control = controlAt(e.clientX, e.clientY);
    if (!control) return;
    e.preventDefault();
    put(e.pointerId, control);
  });
  document.addEventListener('pointermove', (e) => {
    if (!fingers.has(e.pointerId)) return;
    const control = controlAt(e.clientX, e.clientY);
    put(e.pointerId, control && control.id !== 'end' ? control : null);
  });
  document.addEventListener('pointerup', lift);
  document.addEventListener('pointercancel', lift);
  // A long press would open the browser's menu or select the label.
  for (const pad of document.querySelectorAll('.pad'))
    pad.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') useTouchLayout(); });
}

// A controller's keys in the standard mapping: the d-pad or the left
// stick moves, the bottom face button fires, Start or Back ends.
const PAD_KEYS = {
  ArrowLeft: (pad) => pressed(pad, 14) || pad.axes[0] < -0.5,
  ArrowRight: (pad) => pressed(pad, 15) || pad.axes[0] > 0.5,
  Space: (pad) => pressed(pad, 0),
  Escape: (pad) => pressed(pad, 8) || pressed(pad, 9),
};

function pressed(pad, index) {
  const button = pad.buttons[index];
  return !!button && (button.pressed || button.value > 0.5);
}

// Watches the game controllers once one is connected, every animation
// frame: KEY(code, pressed) is told of each change of a mapped key, and
// BUTTON() of any button newly pressed.
function watchGamepads(key, button) {
  if (!navigator.getGamepads) return;
  const keys = {};      // key code -> held by some controller
  let held = new Set(); // the buttons held on the last frame, "pad:button"
  let polling = false;
  const poll = () => {
    const pads = [...navigator.getGamepads()].filter((pad) => pad && pad.connected);
    for (const code in PAD_KEYS) {
      const down = pads.some((pad) => pad.mapping === 'standard' && PAD_KEYS[code](pad));
      if (down !== !!keys[code]) {
        keys[code] = down;
        key(code, down);
      }
    }
    // After the keys: Start that starts a game is not also its Esc. A
    // button counts as new by itself, so one let go in the same frame does
    // not hide it.
    const now = new Set();
    for (const pad of pads)
      pad.buttons.forEach((b, k) => { if (b.pressed) now.add(pad.index + ':' + k); });
    if ([...now].some((b) => !held.has(b))) button();
    held = now;
    polling = pads.length > 0;
    if (polling) requestAnimationFrame(poll);
  };
  const start = () => {
    if (!polling) {
      polling = true;
      requestAnimationFrame(poll);
    }
  };
  window.addEventListener('gamepadconnected', start);
  start();
}
