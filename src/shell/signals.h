// SIGINT, SIGTERM and SIGHUP end the game as Esc does; the process then ends
// by the signal, so its parent sees which one.
#ifndef KX52_SIGNALS_H
#define KX52_SIGNALS_H

void hold_quit_signals(void);
void catch_quit_signals(void);
void end_by_quit_signal(void);
void end_at_once(void);

#endif
