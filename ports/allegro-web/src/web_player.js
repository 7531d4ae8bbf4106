// The sound's player: Allegro's mixer (kx52_mixer.wasm, built from its
// mixer.c) mixing every render itself, from the voice calls and the sample
// data the game module sends through a message port. The same file is the
// audio worklet's module, where it registers the processor "kx52-output"
// and plays on the audio thread, and a plain script on a page whose
// browser has no worklets, where web_host.js plays it through a script
// node. It defines WebAllegroPlayer.
'use strict';

const WebAllegroPlayer = class {
  // The renders between two reports of the voices' positions to the game
  // (2 renders, 5.8 ms): stream.c refills the music by them, and the
  // voices' reuse reads them.
  static REPORT_RENDERS = 2;

  // The ints of a voice call's record (wvoice.h).
  static RECORD_INTS = 12;

  // Instantiates the mixer from its module's BYTES, then plays what comes
  // through PORT; resolves to the player.
  static start(port, bytes) {
    const imports = { env: { emscripten_notify_memory_growth: () => {} } };
    return WebAssembly.instantiate(bytes, imports).then((made) => new WebAllegroPlayer(port, made.instance.exports));
  }

  constructor(port, mixer) {
    this.port = port;
    this.mixer = mixer;
    mixer._initialize();
    this.output = null;    // the mixer's output: a render's stereo frames, signed, interleaved
    this.frames = 0;       // frames a render
    this.voices = 0;
    this.applied = 0;      // the sequence number of the last call applied
    this.renders = 0;
    this.capturing = false;
    this.heap = null;      // the mixer's memory as bytes and as ints, renewed when it grows
    this.heap32 = null;
    this.report = null;    // the report, one Int32Array filled in place
    this.record = 0;       // where a call's record goes in the mixer's memory
    port.onmessage = (e) => this.take(e.data);
  }

  // The mixer's memory, seen anew when it has grown.
  memory() {
    if (!this.heap || this.heap.buffer !== this.mixer.memory.buffer) {
      this.heap = new Uint8Array(this.mixer.memory.buffer);
      this.heap32 = new Int32Array(this.mixer.memory.buffer);
      if (this.output) this.outputView();
    }
  }

  // Sees the mixer's output as the Int16Array of one render.
  outputView() {
    this.samples = new Int16Array(this.mixer.memory.buffer, this.output, this.frames * 2);
  }

  // Applies a message: the mixer's opening, a capture's start or end, or
  // a list of voice calls and sample data in the order the game made them.
  take(m) {
    if (m.capture !== undefined) {
      this.capturing = m.capture;
      return;
    }
    for (const e of m) {
      if (e instanceof Int32Array) this.call(e);
      else if (e.open) this.open(...e.open);
      else this.data(e);
    }
  }

  // Opens the mixer for VOICES voices, FRAMES stereo frames a render at
  // FREQ Hz and Allegro's QUALITY, with room for a call's record.
  open(voices, freq, frames, quality) {
    this.voices = voices;
    this.frames = frames;
    this.output = this.mixer.web_mixer_open(voices, freq, frames, quality);
    this.report = new Int32Array(3 + voices);
    this.record = this.mixer.malloc(WebAllegroPlayer.RECORD_INTS * 4);
    this.memory();
    this.outputView();
  }

  // Copies sample data into the mixer; a part of a sample is an audio
  // stream's filled range.
  data(e) {
    const at = this.mixer.web_mixer_sample(e.sample, e.size);
    if (!at) return;
    this.memory();
    this.heap.set(e.bytes, at + e.at);
    if (e.at > 0 || e.bytes.length < e.size) this.mixer.web_mixer_filled(e.sample, e.at, e.at + e.bytes.length);
  }

  // Applies a voice call's record, through the mixer's own memory.
  call(record) {
    if (!this.output) return;
    this.memory();
    this.heap32.set(record, this.record >> 2);
    this.mixer.web_mixer_call(this.record);
    this.applied = record[0];
  }

  // Fills LEFT and RIGHT, whose length is a whole number of the mixer's
  // renders; silence until the mixer is open.
  render(left, right) {
    if (!this.output) {
      left.fill(0);
      right.fill(0);
      return;
    }
    for (let k = 0; k < left.length; k += this.frames) {
      this.mixer.web_mixer_render();
      this.memory();
      const s = this.samples;
      for (let j = 0; j < this.frames; j++) {
        left[k + j] = s[2 * j] / 32768;
        right[k + j] = s[2 * j + 1] / 32768;
      }
      if (this.capturing) this.port.postMessage(s.slice());
      if (++this.renders % WebAllegroPlayer.REPORT_RENDERS === 0) this.tell();
    }
  }

  // Reports the last call applied, the underruns, the renders and the
  // voices' positions.
  tell() {
    const r = this.report;
    r[0] = this.applied;
    r[1] = this.mixer.web_mixer_underruns();
    r[2] = this.renders;
    for (let v = 0; v < this.voices; v++) r[3 + v] = this.mixer.web_mixer_position(v);
    this.port.postMessage(r);
  }
};

// On the audio thread: the processor, whose port first brings the port to
// the module and the mixer's bytes.
if (typeof registerProcessor === 'function') {
  registerProcessor('kx52-output', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.port.onmessage = (e) => {
        WebAllegroPlayer.start(e.data.port, e.data.mixer).then((player) => { this.player = player; });
      };
    }
    process(inputs, outputs) {
      if (this.player) this.player.render(outputs[0][0], outputs[0][1]);
      return true;
    }
  });
}
