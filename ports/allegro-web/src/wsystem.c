/* The browser's system driver and the port's driver lists. The page is the
 * program's one window: its title is the document's, its messages go to
 * the page's error output, and its desktop is a 32-bit 640 by 480 screen.
 */
#include "aintweb.h"

_DRIVER_INFO _system_driver_list[] = {
   {SYSTEM_WEB, &system_web, TRUE},
   {SYSTEM_NONE, &system_none, FALSE},
   {0, NULL, 0}
};

_DRIVER_INFO _timer_driver_list[] = {
   {TIMER_WEB, &timer_web, TRUE},
   {0, NULL, 0}
};

_DRIVER_INFO _keyboard_driver_list[] = {
   {KEYBOARD_WEB, &keyboard_web, TRUE},
   {0, NULL, 0}
};

/* The page's pointer and any gamepad are not Allegro's: none of either. */
_DRIVER_INFO _mouse_driver_list[] = {
   {0, NULL, 0}
};

BEGIN_JOYSTICK_DRIVER_LIST
END_JOYSTICK_DRIVER_LIST

BEGIN_GFX_DRIVER_LIST
   {GFX_WEB, &gfx_web, TRUE},
END_GFX_DRIVER_LIST

BEGIN_DIGI_DRIVER_LIST
   {DIGI_WEB, &digi_web, TRUE},
END_DIGI_DRIVER_LIST

BEGIN_MIDI_DRIVER_LIST
END_MIDI_DRIVER_LIST

/* Nothing to set up: the page exists before the program starts. */
static int web_sys_init(void)
{
   os_type = OSTYPE_UNIX;
   os_multitasking = TRUE;
   return 0;
}

static void web_sys_exit(void)
{
}

/* The program has no file of its own in the browser's file system. */
static void web_get_executable_name(char *output, int size)
{
   do_uconvert("/kx52", U_ASCII, output, U_CURRENT, size);
}

static void web_set_window_title(AL_CONST char *name)
{
   char title[256];
   do_uconvert(name, U_CURRENT, title, U_ASCII, sizeof title);
   web_set_title(title);
}

/* allegro_message: the text goes where stderr goes on the page. */
static void web_sys_message(AL_CONST char *msg)
{
   char text[1024];
   do_uconvert(msg, U_CURRENT, text, U_ASCII, sizeof text);
   web_message(text);
}

static int web_desktop_color_depth(void)
{
   return 32;
}

static int web_get_desktop_resolution(int *width, int *height)
{
   *width = 640;
   *height = 480;
   return 0;
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web browser",
   web_sys_init,
   web_sys_exit,
   web_get_executable_name,
   NULL,                          /* find_resource */
   web_set_window_title,
   NULL,                          /* set_close_button_callback */
   web_sys_message,
   NULL,                          /* assert */
   NULL,                          /* save_console_state */
   NULL,                          /* restore_console_state */
   NULL,                          /* create_bitmap */
   NULL,                          /* created_bitmap */
   NULL,                          /* create_sub_bitmap */
   NULL,                          /* created_sub_bitmap */
   NULL,                          /* destroy_bitmap */
   NULL,                          /* read_hardware_palette */
   NULL,                          /* set_palette_range */
   NULL,                          /* get_vtable */
   NULL,                          /* set_display_switch_mode */
   NULL,                          /* display_switch_lock */
   web_desktop_color_depth,
   web_get_desktop_resolution,
   NULL,                          /* get_gfx_safe_mode */
   NULL,                          /* yield_timeslice */
   NULL,                          /* create_mutex: one thread, no locks */
   NULL,                          /* destroy_mutex */
   NULL,                          /* lock_mutex */
   NULL,                          /* unlock_mutex */
   NULL,                          /* gfx_drivers: the list above */
   NULL,                          /* digi_drivers */
   NULL,                          /* midi_drivers */
   NULL,                          /* keyboard_drivers */
   NULL,                          /* mouse_drivers */
   NULL,                          /* joystick_drivers */
   NULL                           /* timer_drivers */
};
