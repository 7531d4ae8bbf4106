// The end of the game: the library shut down, bounded in time when its
// background thread is stalled.
#ifndef KX52_SHUTDOWN_H
#define KX52_SHUTDOWN_H

void watch_background_thread(void);
void shut_down(void);

#endif
