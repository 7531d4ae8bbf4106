// One whole frame.
#include "render/render.h"

// Draws the frame into the back page, which the loop has cleared to black.
void draw_frame(void)
{
   draw_field();
   draw_action();
}
