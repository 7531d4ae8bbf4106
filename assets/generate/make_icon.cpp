// make_icon ICO_PATH XPM_PATH: draws the game's 16 by 16 icon (the player's
// yellow "@" firing at green text, in the game's own font and colours) and
// writes it twice: as a 24-bit Windows .ico for assets/kx52.rc, and as the
// XPM array that src/render/icon.cpp holds for X11 (XPM_PATH "-" prints it).
//
// make_icon --check ICO_PATH ICON_SOURCE: exit status 0 when the .ico is
// byte for byte what this tool writes and the source file holds the XPM
// array verbatim; 1 with a message naming the stale file otherwise.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <allegro.h>

constexpr int ICON_SIZE = 16;

typedef std::vector<unsigned char> BYTES;

// The picture, drawn with the calls and colours the game draws with.
static BITMAP *draw_icon(void)
{
   BITMAP *icon = create_bitmap_ex(32, ICON_SIZE, ICON_SIZE);
   if (!icon)
      return NULL;
   int yellow = makecol(255, 255, 0);
   clear_to_color(icon, makecol(0, 0, 0));
   textout_ex(icon, font, "kx", 0, 0, makecol(0, 255, 0), -1);
   vline(icon, 7, 6, 8, yellow);   // a shot reaching the text
   vline(icon, 8, 6, 8, yellow);
   textout_ex(icon, font, "@", 4, 9, yellow, -1);
   return icon;
}

static void put_le(BYTES &out, unsigned value, int bytes)
{
   for (int k = 0; k < bytes; k++)
      out.push_back((value >> (8 * k)) & 0xff);
}

// One 16 by 16 image at 24 bits per pixel: the directory, the bitmap
// header, the colour rows bottom up in blue-green-red order, and an
// all-clear AND mask (rows padded to 4 bytes), so the icon is opaque.
static BYTES ico_bytes(BITMAP *icon)
{
   const unsigned colour_size = ICON_SIZE * ICON_SIZE * 3;
   const unsigned mask_size = ICON_SIZE * 4;
   const unsigned image_size = 40 + colour_size + mask_size;
   BYTES out;
   put_le(out, 0, 2);                    // reserved
   put_le(out, 1, 2);                    // an icon, not a cursor
   put_le(out, 1, 2);                    // one image
   out.push_back(ICON_SIZE);             // width
   out.push_back(ICON_SIZE);             // height
   out.push_back(0);                     // no palette
   out.push_back(0);                     // reserved
   put_le(out, 1, 2);                    // planes
   put_le(out, 24, 2);                   // bits per pixel
   put_le(out, image_size, 4);
   put_le(out, 6 + 16, 4);               // the image follows this entry
   put_le(out, 40, 4);                   // BITMAPINFOHEADER
   put_le(out, ICON_SIZE, 4);
   put_le(out, 2 * ICON_SIZE, 4);        // colour rows and mask rows
   put_le(out, 1, 2);
   put_le(out, 24, 2);
   put_le(out, 0, 4);                    // uncompressed
   put_le(out, colour_size + mask_size, 4);
   for (int k = 0; k < 4; k++)
      put_le(out, 0, 4);                 // resolution, palette counts
   for (int y = ICON_SIZE - 1; y >= 0; y--)
      for (int x = 0; x < ICON_SIZE; x++) {
         int p = getpixel(icon, x, y);
         out.push_back(getb32(p));
         out.push_back(getg32(p));
         out.push_back(getr32(p));
      }
   out.insert(out.end(), mask_size, 0);
   return out;
}

// The picture as the C++ array icon.cpp holds: one character per pixel,
// black as a space, the other colours named in order of first use.
static std::string xpm_text(BITMAP *icon)
{
   const char keys[] = " .@#+=-*";
   std::vector<int> colours = {makecol(0, 0, 0)};
   std::string rows;
   for (int y = 0; y < ICON_SIZE; y++) {
      rows += "   \"";
      for (int x = 0; x < ICON_SIZE; x++) {
         int p = getpixel(icon, x, y);
         size_t k = 0;
         while (k < colours.size() && colours[k] != p)
            k++;
         if (k == colours.size())
            colours.push_back(p);
         rows += keys[k];
      }
      rows += y < ICON_SIZE - 1 ? "\",\n" : "\"\n";
   }
   char line[64];
   // clang-format would pack the rows into columns; one row a line shows the picture.
   std::string text = "// clang-format off\nstatic const char *kx52_icon_xpm[] = {\n";
   snprintf(line, sizeof line, "   \"%d %d %d 1\",\n", ICON_SIZE, ICON_SIZE, (int)colours.size());
   text += line;
   for (size_t k = 0; k < colours.size(); k++) {
      snprintf(line, sizeof line, "   \"%c c #%02X%02X%02X\",\n", keys[k], getr32(colours[k]),
               getg32(colours[k]), getb32(colours[k]));
      text += line;
   }
   return text + rows + "};\n// clang-format on\n";
}

static bool write_file(const char *path, const std::string &bytes)
{
   FILE *f = strcmp(path, "-") == 0 ? stdout : fopen(path, "wb");
   if (!f) {
      fprintf(stderr, "make_icon: cannot write %s: %s\n", path, strerror(errno));
      return false;
   }
   bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   ok = (f == stdout ? fflush(f) : fclose(f)) == 0 && ok;
   if (!ok)
      fprintf(stderr, "make_icon: writing %s failed\n", path);
   return ok;
}

// The whole file, or an empty string when it cannot be read.
static std::string read_file(const char *path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return in ? text.str() : std::string();
}

static int check(const char *ico_path, const char *source_path, const std::string &ico,
                 const std::string &xpm)
{
   int status = 0;
   if (read_file(ico_path) != ico) {
      fprintf(stderr, "make_icon: %s is not what make_icon writes\n", ico_path);
      status = 1;
   }
   if (read_file(source_path).find(xpm) == std::string::npos) {
      fprintf(stderr, "make_icon: %s does not hold the XPM array make_icon writes\n", source_path);
      status = 1;
   }
   return status;
}

int main(int argc, char **argv)
{
   bool checking = argc == 4 && strcmp(argv[1], "--check") == 0;
   if (argc != 3 && !checking) {
      fprintf(stderr, "usage: make_icon ICO_PATH XPM_PATH|-\n"
                      "       make_icon --check ICO_PATH ICON_SOURCE\n");
      return 2;
   }
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "make_icon: Allegro could not start: %s\n", allegro_error);
      return 1;
   }
   set_color_depth(32);
   BITMAP *icon = draw_icon();
   if (!icon) {
      fprintf(stderr, "make_icon: no memory for the picture\n");
      return 1;
   }
   BYTES ico = ico_bytes(icon);
   std::string ico_text(ico.begin(), ico.end());
   std::string xpm = xpm_text(icon);
   destroy_bitmap(icon);
   if (checking)
      return check(argv[2], argv[3], ico_text, xpm);
   return write_file(argv[1], ico_text) && write_file(argv[2], xpm) ? 0 : 1;
}
