// The end of the game: the library shut down, bounded in time when the
// sound output is stalled.
#ifndef KX52_SHUTDOWN_H
#define KX52_SHUTDOWN_H

void shut_down(void);

#endif
