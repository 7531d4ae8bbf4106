// Drawing one frame into the back page.
#ifndef KX52_RENDER_H
#define KX52_RENDER_H

void draw_frame(void);
void draw_field(void);
void draw_action(void);

#endif
