// The end of the game: the library shut down, within a bounded time.
#ifndef KX52_SHUTDOWN_H
#define KX52_SHUTDOWN_H

void shut_down(void);

#endif
