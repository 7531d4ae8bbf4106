/* The browser drivers' shared declarations: the driver objects, and the
 * JavaScript half of the port (web_allegro.js) that they call. */
#ifndef AINTWEB_H
#define AINTWEB_H

#include "allegro.h"
#include "allegro/internal/aintern.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SYSTEM_WEB    AL_ID('W','E','B',' ')
#define GFX_WEB       AL_ID('W','E','B','G')
#define KEYBOARD_WEB  AL_ID('W','E','B','K')
#define TIMER_WEB     AL_ID('W','E','B','T')
#define DIGI_WEB      AL_ID('W','E','B','A')

extern SYSTEM_DRIVER system_web;
extern GFX_DRIVER gfx_web;
extern KEYBOARD_DRIVER keyboard_web;
extern TIMER_DRIVER timer_web;
extern DIGI_DRIVER digi_web;

/* Brings the timer up to the browser's clock: called after every wait. */
void _web_timer_update(void);

/* The JavaScript side. The two waits suspend the program (ASYNCIFY) and
 * let the browser run until they end. */
void web_wait_frame(void);
void web_sleep(int ms);
double web_now(void);
void web_canvas_open(int w, int h);
void web_canvas_close(void);
void web_present(const void *rgba, int w, int h);
void web_set_title(const char *title);
void web_message(const char *text);
void web_keyboard_open(void);
void web_keyboard_close(void);
int web_audio_open(int freq, int frames, int voices, int quality, int *positions);
void web_audio_call(const int *record);
void web_audio_sample(int id, const void *data, int bytes);
void web_audio_fill(int id, const void *data, int at, int bytes);
void web_audio_close(void);

#ifdef __cplusplus
}
#endif

#endif
