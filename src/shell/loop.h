// The main loop, the logic tick and the timer that counts ticks.
#ifndef KX52_LOOP_H
#define KX52_LOOP_H

void count_tick(long long now_us);
void timer_tick(void);
void update_game(void);
void run_pending_ticks(void);
void run_main_loop(void);

#endif
