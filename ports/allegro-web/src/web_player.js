// The sound's player: it plays the blocks of mixed frames that the game
// module sends through a message port, and asks there for the blocks it
// lacks. The same file is the audio worklet's module, where it registers
// the processor "kx52-output" and plays on the audio thread, and a plain
// script on a page whose browser has no worklets, where web_host.js plays
// it through a script node. It defines WebAllegroPlayer.
'use strict';

const WebAllegroPlayer = class {
  // The queue ahead of the output, in blocks of the module's mixer (256
  // frames, 5.8 ms at 44100 Hz): the player keeps AHEAD blocks queued or
  // asked for, and asks for what it lacks after every render, so a block
  // is mixed as soon as the module's thread is free and a sound started in
  // a tick is mixed right after it. The browser renders in bursts (512
  // frames at a time in Chromium, about 800 in Firefox) and asks in them,
  // so a shot's block lands behind what is left of the queue after a
  // burst. AHEAD starts at FIRST (4 blocks, 23 ms), for the busy start of
  // a game, and after each QUIET seconds without an underrun shrinks by a
  // block, down to a floor that starts at LEAST (3 blocks, 17 ms: one left
  // after a burst, while the module's thread answers). An underrun shows
  // that the blocks once took longer to come than AHEAD lasts (the
  // module's thread late to answer, the answer late to cross, or the
  // browser calling late and then for two bursts at once): AHEAD grows by
  // GROW, up to MOST (372 ms), and the floor rises above the AHEAD that
  // ran dry, so a machine too loaded to feed the queue in time trades the
  // sound's delay for its continuity and does not fall back to a queue
  // that has failed. Underruns in the first QUIET seconds, while the game
  // starts, leave the floor alone.
  static QUEUE = { first: 4, least: 3, grow: 2, most: 64, quiet: 10 };

  // Plays the chunks that come through PORT, blocks of FRAMES stereo
  // frames at RATE Hz.
  constructor(port, frames, rate) {
    this.port = port;
    this.frames = frames;
    this.quietFrames = WebAllegroPlayer.QUEUE.quiet * rate;
    this.ahead = WebAllegroPlayer.QUEUE.first;
    this.floor = WebAllegroPlayer.QUEUE.least;
    this.chunks = [];      // Int16Array chunks of stereo frames, the one playing first
    this.played = 0;       // frames of chunks[0] already played
    this.queued = 0;       // frames not yet played
    this.asked = 0;        // blocks asked for that have not come
    this.playing = false;  // a render was filled and none was missed since
    this.underruns = 0;
    this.quiet = 0;        // frames played since the last underrun or shrink
    this.heard = 0;        // frames played in all
    this.rendered = 0;     // Date.now() of the last render
    // The browser's current call for sound, a run of renders with no
    // pause between them: the pause before it, in ms, the frames queued
    // when it began, and its renders so far. One record, changed in place:
    // the audio thread allocates nothing while it renders.
    this.call = { gap: 0, queued: 0, renders: 0 };
    this.starved = null;   // the underrun whose blocks have not come: its call's figures and AHEAD
    port.onmessage = (e) => this.take(e.data);
    this.ask();
  }

  // Queues the blocks of a reply; the first reply after an underrun also
  // tells the module's side whose delay it was (late()).
  take(reply) {
    this.chunks.push(reply.blocks);
    this.queued += reply.blocks.length >> 1;
    this.asked -= (reply.blocks.length >> 1) / this.frames;
    if (this.starved) this.port.postMessage({ late: this.late(reply, Date.now()) });
    this.starved = null;
  }

  // Where the wait for the blocks of REPLY, which came at NOW, went when
  // the queue ran dry before it, in ms on the clock all threads share
  // (Date.now()): the module's thread took its ask after WORKER ms, GAME
  // of them running the game; its reply then took HOP ms to come. The
  // browser's call that ran dry (CALL) came GAP ms after the one before
  // it and found QUEUED frames for its RENDERS; AHEAD was the target.
  late(reply, now) {
    return { worker: reply.received - reply.asked, game: reply.busy, hop: now - reply.received,
      ...this.starved };
  }

  // Asks for the blocks that bring the queue up to its target.
  ask() {
    const want = this.ahead - this.asked - Math.ceil(this.queued / this.frames);
    if (want > 0) {
      this.asked += want;
      this.port.postMessage({ want: want, underruns: this.underruns, ahead: this.ahead, asked: Date.now() });
    }
  }

  // Moves the target after a render of FRAMES: up after an underrun, the
  // floor above the target that ran dry; down a block after a quiet
  // stretch, never below the floor.
  retarget(underrun, frames) {
    const q = WebAllegroPlayer.QUEUE;
    this.quiet = underrun ? 0 : this.quiet + frames;
    this.heard += frames;
    if (underrun) {
      this.underruns++;
      if (this.heard > this.quietFrames) this.floor = Math.min(this.ahead + 1, q.most);
      this.ahead = Math.min(this.ahead + q.grow, q.most);
    } else if (this.quiet >= this.quietFrames) {
      this.quiet = 0;
      this.ahead = Math.max(this.ahead - 1, this.floor);
    }
  }

  // Fills LEFT and RIGHT with what is queued, silence after it; a render
  // that finds too little while the sound plays is an underrun.
  render(left, right) {
    const now = Date.now();
    // A pause of 2 ms or more begins a new call: the renders of one come
    // back to back.
    if (now - this.rendered >= 2) {
      this.call.gap = now - this.rendered;
      this.call.queued = this.queued;
      this.call.renders = 0;
    }
    this.call.renders++;
    this.rendered = now;
    let k = 0;
    while (k < left.length && this.chunks.length) {
      const chunk = this.chunks[0], frames = chunk.length >> 1;
      for (; k < left.length && this.played < frames; k++, this.played++) {
        left[k] = chunk[2 * this.played] / 32768;
        right[k] = chunk[2 * this.played + 1] / 32768;
      }
      if (this.played === frames) {
        this.chunks.shift();
        this.played = 0;
      }
    }
    this.queued -= k;
    left.fill(0, k);
    right.fill(0, k);
    const underrun = k < left.length && this.playing;
    this.playing = k === left.length;
    if (underrun && !this.starved) this.starved = { ...this.call, ahead: this.ahead };
    this.retarget(underrun, left.length);
    this.ask();
  }
};

// On the audio thread: the processor, whose port first brings the port to
// the module.
if (typeof registerProcessor === 'function') {
  registerProcessor('kx52-output', class extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const frames = options.processorOptions.frames;
      this.port.onmessage = (e) => { this.player = new WebAllegroPlayer(e.data, frames, sampleRate); };
    }
    process(inputs, outputs) {
      if (this.player) this.player.render(outputs[0][0], outputs[0][1]);
      return true;
    }
  });
}
