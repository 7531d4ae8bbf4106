/* The voice calls that the game's digital driver (wdigi.c) forwards to the
 * mixer on the audio thread (mixer/wmixer.c), one record of VOICE_CALL_INTS
 * ints each: the call's sequence number, its op, its voice, then its
 * arguments. */
#ifndef WVOICE_H
#define WVOICE_H

#define VOICE_CALL_INTS 12

enum {
   VOICE_INIT,          /* sample id, bits, stereo, len, loop start, loop end, freq, vol, pan */
   VOICE_RELEASE,
   VOICE_START,
   VOICE_STOP,
   VOICE_LOOP,          /* playmode */
   VOICE_SET_POSITION,  /* position */
   VOICE_SET_VOLUME,    /* volume */
   VOICE_RAMP_VOLUME,   /* time, end volume */
   VOICE_STOP_RAMP,
   VOICE_SET_FREQUENCY, /* frequency */
   VOICE_SWEEP_FREQUENCY, /* time, end frequency */
   VOICE_STOP_SWEEP,
   VOICE_SET_PAN,       /* pan */
   VOICE_SWEEP_PAN,     /* time, end pan */
   VOICE_STOP_PAN_SWEEP,
   VOICE_SCALE          /* set_volume_per_voice's scale (the voice is unused) */
};

#endif
