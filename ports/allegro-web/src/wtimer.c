/* The browser's timer driver. There is no timer thread: the timers run
 * whenever the program waits (vsync, rest), by as much time as the
 * browser's clock says has passed, so ticks missed during a slow frame
 * are caught up as on the desktop. A longer gap (a tab in the background,
 * whose frames the browser stops) counts as MAX_CATCH_UP_MS at most.
 */
#include "aintweb.h"

#define MAX_CATCH_UP_MS 250.0

static double last_ms;       /* the clock when the timers last ran */
static double carry_units;   /* timer units not yet handed on */

static int web_timer_init(void)
{
   last_ms = web_now();
   carry_units = 0;
   return 0;
}

static void web_timer_exit(void)
{
}

/* Hands the time since the last update to Allegro's timer queue. */
void _web_timer_update(void)
{
   double now = web_now();
   double elapsed = now - last_ms;
   int units;
   last_ms = now;
   if (!timer_driver || elapsed <= 0)
      return;
   if (elapsed > MAX_CATCH_UP_MS)
      elapsed = MAX_CATCH_UP_MS;
   carry_units += elapsed * TIMERS_PER_SECOND / 1000.0;
   units = (int)carry_units;
   carry_units -= units;
   if (units > 0)
      _handle_timer_tick(units);
}

/* Waits by giving the browser the time, then runs the timers; the
 * callback, when given, runs once per millisecond-long wait as the
 * desktop's rest loop does. */
static void web_rest(unsigned int time, AL_METHOD(void, callback, (void)))
{
   double until = web_now() + time;
   do {
      if (callback) {
         callback();
         web_sleep(1);
      }
      else
         web_sleep((int)(until - web_now() + 0.5));
      _web_timer_update();
   } while (web_now() < until);
}

TIMER_DRIVER timer_web = {
   TIMER_WEB,
   empty_string,
   empty_string,
   "Browser clock",
   web_timer_init,
   web_timer_exit,
   NULL, NULL,       /* install_int, remove_int: Allegro's own queue */
   NULL, NULL,       /* install_param_int, remove_param_int */
   NULL, NULL,       /* can_simulate_retrace, simulate_retrace */
   web_rest
};
