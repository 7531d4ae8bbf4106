/* The browser's keyboard driver. The keys the page hands over arrive
 * through web_key_event with the event's physical key code ("KeyA", "Space",
 * "ArrowLeft"), which is mapped here to an Allegro scancode; they go into
 * key[] and the low-level callback at once, as the X driver's events do.
 */
#include <stdio.h>
#include <string.h>

#include <emscripten.h>

#include "aintweb.h"

/* The key codes that are not a letter, a digit or a function key. */
static const struct {
   const char *code;
   int scancode;
} NAMED_KEYS[] = {
   {"Escape", KEY_ESC}, {"Backquote", KEY_TILDE}, {"Minus", KEY_MINUS},
   {"Equal", KEY_EQUALS}, {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB},
   {"BracketLeft", KEY_OPENBRACE}, {"BracketRight", KEY_CLOSEBRACE},
   {"Enter", KEY_ENTER}, {"Semicolon", KEY_COLON}, {"Quote", KEY_QUOTE},
   {"Backslash", KEY_BACKSLASH}, {"IntlBackslash", KEY_BACKSLASH2},
   {"Comma", KEY_COMMA}, {"Period", KEY_STOP}, {"Slash", KEY_SLASH},
   {"Space", KEY_SPACE}, {"Insert", KEY_INSERT}, {"Delete", KEY_DEL},
   {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP},
   {"PageDown", KEY_PGDN}, {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT},
   {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN}, {"NumpadDivide", KEY_SLASH_PAD},
   {"NumpadMultiply", KEY_ASTERISK}, {"NumpadSubtract", KEY_MINUS_PAD},
   {"NumpadAdd", KEY_PLUS_PAD}, {"NumpadDecimal", KEY_DEL_PAD},
   {"NumpadEnter", KEY_ENTER_PAD}, {"PrintScreen", KEY_PRTSCR},
   {"Pause", KEY_PAUSE}, {"NumpadEqual", KEY_EQUALS_PAD},
   {"ShiftLeft", KEY_LSHIFT}, {"ShiftRight", KEY_RSHIFT},
   {"ControlLeft", KEY_LCONTROL}, {"ControlRight", KEY_RCONTROL},
   {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR}, {"MetaLeft", KEY_LWIN},
   {"MetaRight", KEY_RWIN}, {"ContextMenu", KEY_MENU},
   {"ScrollLock", KEY_SCRLOCK}, {"NumLock", KEY_NUMLOCK},
   {"CapsLock", KEY_CAPSLOCK},
};

static char code_buffer[32];   /* the event's code, written by the page */

/* Where the page writes a key event's code before web_key_event. */
EMSCRIPTEN_KEEPALIVE char *web_key_code_buffer(void)
{
   return code_buffer;
}

/* The scancode of CODE, or 0 for a key Allegro has no name for. */
static int scancode_of(const char *code)
{
   char c;
   int n;
   size_t k;
   if (sscanf(code, "Key%c", &c) == 1 && c >= 'A' && c <= 'Z' && !code[4])
      return KEY_A + (c - 'A');
   if (sscanf(code, "Digit%c", &c) == 1 && c >= '0' && c <= '9' && !code[6])
      return KEY_0 + (c - '0');
   if (sscanf(code, "Numpad%c", &c) == 1 && c >= '0' && c <= '9' && !code[7])
      return KEY_0_PAD + (c - '0');
   if (sscanf(code, "F%d", &n) == 1 && n >= 1 && n <= 12)
      return KEY_F1 + (n - 1);
   for (k = 0; k < sizeof NAMED_KEYS / sizeof NAMED_KEYS[0]; k++)
      if (strcmp(code, NAMED_KEYS[k].code) == 0)
         return NAMED_KEYS[k].scancode;
   return 0;
}

/* One press or release of the key whose code is in code_buffer; ASCII is
 * the character it types, or -1. Returns the scancode, 0 when unknown. */
EMSCRIPTEN_KEEPALIVE int web_key_event(int pressed, int ascii)
{
   int scancode;
   code_buffer[sizeof code_buffer - 1] = 0;
   scancode = scancode_of(code_buffer);
   if (!keyboard_driver || scancode == 0)
      return 0;
   if (pressed)
      _handle_key_press(ascii, scancode);
   else
      _handle_key_release(scancode);
   return scancode;
}

static int web_keyboard_init(void)
{
   web_keyboard_open();
   return 0;
}

static void web_keyboard_exit(void)
{
   web_keyboard_close();
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Browser keyboard",
   FALSE,         /* autorepeat: the browser's repeats are dropped */
   web_keyboard_init,
   web_keyboard_exit,
   NULL,          /* poll */
   NULL, NULL,    /* set_leds, set_rate */
   NULL, NULL,    /* wait_for_input, stop_waiting_for_input */
   NULL, NULL     /* scancode_to_ascii, scancode_to_name: Allegro's tables */
};
