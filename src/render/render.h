// Drawing one frame into the back page.
#ifndef KX52_RENDER_H
#define KX52_RENDER_H

void clear_page(void);
void draw_frame(void);
void draw_field(void);
void draw_action(void);

// Only draw_frame writes echo; whoever else writes it (a test setting up a
// picture) calls this afterwards, so the next frame reads all of it again.
void forget_echo(void);

#endif
