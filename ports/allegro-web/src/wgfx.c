/* The browser's graphics driver: a screen in the program's memory, shown on
 * the page's canvas. Video bitmaps are areas of that screen, as on any
 * driver with a virtual screen, so a screen twice the window's height
 * holds two pages; show_video_bitmap scrolls to a page and presents it.
 * vsync gives the browser control until its next animation frame.
 */
#include <string.h>

#include "aintweb.h"

static unsigned char *screen_memory;   /* the virtual screen, 32-bit pixels */
static uint32_t *present_buffer;       /* one window of RGBA for the canvas */

/* Copies the window at row Y of the screen to the canvas. Allegro's 32-bit
 * pixels are 0x00RRGGBB words; the canvas takes R, G, B, A bytes. */
static void present(int y)
{
   int w = gfx_web.w, h = gfx_web.h, row, col;
   uint32_t *out = present_buffer;
   for (row = 0; row < h; row++) {
      const uint32_t *in = (const uint32_t *)screen->line[y + row];
      for (col = 0; col < w; col++) {
         uint32_t p = in[col];
         *out++ = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
      }
   }
   web_present(present_buffer, w, h);
}

/* A 32-bit screen of the asked size; the virtual screen is never smaller
 * than the window. */
static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *bmp;
   if (color_depth != 32) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported color depth"));
      return NULL;
   }
   if (w <= 0 || h <= 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported screen size"));
      return NULL;
   }
   v_w = MAX(w, v_w);
   v_h = MAX(h, v_h);
   screen_memory = _AL_MALLOC_ATOMIC((size_t)v_w * v_h * 4);
   present_buffer = _AL_MALLOC_ATOMIC((size_t)w * h * 4);
   if (!screen_memory || !present_buffer) {
      _AL_FREE(screen_memory);
      _AL_FREE(present_buffer);
      screen_memory = NULL;
      present_buffer = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memset(screen_memory, 0, (size_t)v_w * v_h * 4);
   bmp = _make_bitmap(v_w, v_h, (uintptr_t)screen_memory, &gfx_web, 32, v_w * 4);
   if (!bmp)
      return NULL;
   /* The pixel layout of a desktop's 24-bit X visual, 0x00RRGGBB, so that
    * the game's pages hold the same bytes as on the desktop. */
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
   _rgb_a_shift_32 = 24;
   gfx_web.w = w;
   gfx_web.h = h;
   gfx_web.vid_mem = v_w * v_h * 4;
   web_canvas_open(w, h);
   return bmp;
}

static void web_gfx_exit(BITMAP *bmp)
{
   (void)bmp;
   web_canvas_close();
   _AL_FREE(screen_memory);
   _AL_FREE(present_buffer);
   screen_memory = NULL;
   present_buffer = NULL;
}

/* Shows the window at (0, y): what show_video_bitmap of a page comes to. */
static int web_gfx_scroll(int x, int y)
{
   (void)x;
   present(y);
   return 0;
}

/* Waits for the browser's next animation frame, then runs the timers. */
static void web_gfx_vsync(void)
{
   web_wait_frame();
   _web_timer_update();
}

GFX_DRIVER gfx_web = {
   GFX_WEB,
   empty_string,
   empty_string,
   "Browser canvas",
   web_gfx_init,
   web_gfx_exit,
   web_gfx_scroll,
   web_gfx_vsync,
   NULL,          /* set_palette: 32-bit only */
   NULL, NULL,    /* request_scroll, poll_scroll */
   NULL,          /* enable_triple_buffer */
   NULL, NULL,    /* create_video_bitmap, destroy_video_bitmap: areas of the screen */
   NULL, NULL,    /* show_video_bitmap: scroll; request_video_bitmap */
   NULL, NULL,    /* create_system_bitmap, destroy_system_bitmap */
   NULL, NULL, NULL, NULL,   /* the mouse sprite: no mouse */
   NULL,          /* drawing_mode */
   NULL, NULL,    /* save_video_state, restore_video_state */
   NULL,          /* set_blender_mode */
   NULL,          /* fetch_mode_list */
   0, 0,          /* w, h: set by init */
   TRUE,          /* linear */
   0, 0, 0, 0,    /* bank_size, bank_gran, vid_mem, vid_phys_base */
   TRUE           /* windowed */
};
