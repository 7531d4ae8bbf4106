// The audio worklet processors of the sound latency measurement
// (tests/web/sound_latency.mjs): the bare page's burst, and the recorder
// fed beside the game's own worklet. Each tells its port, with Date.now()
// on the audio thread, when a sound's first samples are rendered.
'use strict';

// A sample at or above this (a 16-bit step of 4) is sound, as at the sink.
const LOUD = 4 / 32768;
// Silence this long before it makes a sound a new one.
const GAP_SECONDS = 0.15;

// The bare page's player: a message starts a burst (50 ms of 1 kHz at a
// tenth of full scale, from its crest) in the next render.
registerProcessor('kx52-burst', class extends AudioWorkletProcessor {
  constructor() {
    super();
    this.left = 0;   // frames of the burst still to play
    this.phase = 0;
    this.port.onmessage = () => { this.asked = true; };
  }
  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.asked) {
      this.asked = false;
      this.left = Math.round(sampleRate * 0.05);
      this.phase = 0;
      this.port.postMessage({ rendered: Date.now() });
    }
    for (let k = 0; k < left.length; k++) {
      const v = this.left > 0 ? 0.1 * Math.cos(this.phase) : 0;
      left[k] = right[k] = v;
      if (this.left > 0) this.left--;
      this.phase += 2 * Math.PI * 1000 / sampleRate;
    }
    return true;
  }
});

// The recorder beside the game's worklet: it hears what that renders and
// tells the first loud sample after a silence.
registerProcessor('kx52-recorder', class extends AudioWorkletProcessor {
  constructor() {
    super();
    this.quiet = GAP_SECONDS * sampleRate;   // frames of silence heard since the last loud one
  }
  process(inputs) {
    const channels = inputs[0];
    if (!channels.length) return true;
    for (let k = 0; k < channels[0].length; k++) {
      const loud = channels.some((c) => Math.abs(c[k]) >= LOUD);
      if (loud && this.quiet >= GAP_SECONDS * sampleRate)
        this.port.postMessage({ rendered: Date.now() });
      this.quiet = loud ? 0 : this.quiet + 1;
    }
    return true;
  }
});
