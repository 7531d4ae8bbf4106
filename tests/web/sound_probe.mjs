// Run in the page (page.evaluate): the loudest sample the game's sound node
// gives in one second, read through an analyser tapped onto it, so a check
// hears whether its worklet renders the game's blocks.
export async function workletPeak() {
  const audio = window.kx52Game.webAllegro.audio;
  const tap = audio.context.createAnalyser();
  audio.node.connect(tap);
  const samples = new Float32Array(tap.fftSize);
  let most = 0;
  for (let k = 0; k < 20; k++) {
    await new Promise((done) => setTimeout(done, 50));
    tap.getFloatTimeDomainData(samples);
    for (const s of samples) most = Math.max(most, Math.abs(s));
  }
  return most;
}
