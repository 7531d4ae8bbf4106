// make_icon ICO_PATH XPM_PATH ICON_DIR: draws the game's 16 by 16 icon (the
// player's yellow "@" firing at green text, in the game's own font and
// colours) and writes it as a 24-bit Windows .ico for assets/kx52.rc, as the
// XPM array that src/render/icon.cpp holds for X11 (XPM_PATH "-" prints it),
// and into ICON_DIR as the installed desktop icons: kx52-SIZE.png at the
// sizes of the hicolor theme, scaled up pixel for pixel, and kx52.svg.
//
// make_icon --check ICO_PATH ICON_SOURCE ICON_DIR: exit status 0 when the
// .ico and the icons are byte for byte what this tool writes and the source
// file holds the XPM array verbatim; 1 with a message naming the stale file
// otherwise.
#include <algorithm>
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
// The hicolor theme's sizes the desktop icons are written at.
constexpr int PNG_SIZES[] = {16, 32, 48, 64, 128, 256};

typedef std::vector<unsigned char> BYTES;
typedef std::vector<int> COLOURS;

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

// The picture's colours: black first, the others in order of first use.
static COLOURS palette_of(BITMAP *icon)
{
   COLOURS colours = {makecol(0, 0, 0)};
   for (int y = 0; y < ICON_SIZE; y++)
      for (int x = 0; x < ICON_SIZE; x++) {
         int p = getpixel(icon, x, y);
         if (std::find(colours.begin(), colours.end(), p) == colours.end())
            colours.push_back(p);
      }
   return colours;
}

// The place of pixel X Y's colour in the palette.
static int colour_index(BITMAP *icon, const COLOURS &colours, int x, int y)
{
   return std::find(colours.begin(), colours.end(), getpixel(icon, x, y)) - colours.begin();
}

// The picture as the C++ array icon.cpp holds: one character per pixel,
// black as a space, the other colours named in order of first use.
static std::string xpm_text(BITMAP *icon)
{
   const char keys[] = " .@#+=-*";
   COLOURS colours = palette_of(icon);
   std::string rows;
   for (int y = 0; y < ICON_SIZE; y++) {
      rows += "   \"";
      for (int x = 0; x < ICON_SIZE; x++)
         rows += keys[colour_index(icon, colours, x, y)];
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

static void put_be(BYTES &out, unsigned value)
{
   for (int k = 3; k >= 0; k--)
      out.push_back((value >> (8 * k)) & 0xff);
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: the icons are small.
static unsigned crc32_of(const BYTES &bytes, size_t from)
{
   unsigned crc = 0xffffffff;
   for (size_t k = from; k < bytes.size(); k++) {
      crc ^= bytes[k];
      for (int bit = 0; bit < 8; bit++)
         crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
   }
   return crc ^ 0xffffffff;
}

// Appends one PNG chunk: its length, type, data and CRC.
static void put_chunk(BYTES &out, const char *type, const BYTES &data)
{
   put_be(out, data.size());
   size_t start = out.size();
   out.insert(out.end(), type, type + 4);
   out.insert(out.end(), data.begin(), data.end());
   put_be(out, crc32_of(out, start));
}

// A zlib stream of stored (uncompressed) deflate blocks: no compressor is
// needed, and the few-colour icons stay small as palette images.
static BYTES zlib_stored(const BYTES &data)
{
   BYTES out = {0x78, 0x01};
   size_t pos = 0;
   do {
      size_t length = std::min<size_t>(data.size() - pos, 65535);
      out.push_back(pos + length == data.size() ? 1 : 0);   // last block?
      put_le(out, length, 2);
      put_le(out, ~length & 0xffff, 2);
      out.insert(out.end(), data.begin() + pos, data.begin() + pos + length);
      pos += length;
   } while (pos < data.size());
   unsigned a = 1, b = 0;   // Adler-32
   for (unsigned char c : data) {
      a = (a + c) % 65521;
      b = (b + a) % 65521;
   }
   put_be(out, (b << 16) | a);
   return out;
}

// The picture scaled to SIZE by SIZE, each pixel a square block, as a
// palette PNG with as few bits per pixel as its colours need.
static std::string png_bytes(BITMAP *icon, int size)
{
   COLOURS colours = palette_of(icon);
   int depth = colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
   BYTES header;
   put_be(header, size);
   put_be(header, size);
   header.insert(header.end(), {(unsigned char)depth, 3, 0, 0, 0});   // palette colours
   BYTES palette;
   for (int c : colours)
      palette.insert(palette.end(),
                     {(unsigned char)getr32(c), (unsigned char)getg32(c), (unsigned char)getb32(c)});
   BYTES rows;
   int scale = size / ICON_SIZE;
   for (int y = 0; y < size; y++) {
      rows.push_back(0);   // no filter
      unsigned bits = 0;
      int count = 0;
      for (int x = 0; x < size; x++) {
         bits = (bits << depth) | colour_index(icon, colours, x / scale, y / scale);
         count += depth;
         if (count == 8) {
            rows.push_back(bits);
            bits = 0;
            count = 0;
         }
      }
      if (count > 0)
         rows.push_back(bits << (8 - count));
   }
   BYTES out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
   put_chunk(out, "IHDR", header);
   put_chunk(out, "PLTE", palette);
   put_chunk(out, "IDAT", zlib_stored(rows));
   put_chunk(out, "IEND", BYTES());
   return std::string(out.begin(), out.end());
}

// The picture as an SVG of one square per pixel run on a black ground.
static std::string svg_text(BITMAP *icon)
{
   char line[160];
   snprintf(line, sizeof line,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
            ICON_SIZE, ICON_SIZE, ICON_SIZE, ICON_SIZE);
   std::string text = line;
   int black = makecol(0, 0, 0);
   snprintf(line, sizeof line, "<rect width=\"%d\" height=\"%d\" fill=\"#000000\"/>\n",
            ICON_SIZE, ICON_SIZE);
   text += line;
   for (int y = 0; y < ICON_SIZE; y++)
      for (int x = 0; x < ICON_SIZE;) {
         int p = getpixel(icon, x, y);
         int run = 1;
         while (x + run < ICON_SIZE && getpixel(icon, x + run, y) == p)
            run++;
         if (p != black) {
            snprintf(line, sizeof line,
                     "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02X%02X%02X\"/>\n",
                     x, y, run, getr32(p), getg32(p), getb32(p));
            text += line;
         }
         x += run;
      }
   return text + "</svg>\n";
}

// The desktop icons by file name within ICON_DIR.
static std::vector<std::pair<std::string, std::string>> desktop_icons(BITMAP *icon)
{
   std::vector<std::pair<std::string, std::string>> files;
   for (int size : PNG_SIZES)
      files.push_back({"kx52-" + std::to_string(size) + ".png", png_bytes(icon, size)});
   files.push_back({"kx52.svg", svg_text(icon)});
   return files;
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
                 const std::string &xpm, const std::vector<std::pair<std::string, std::string>> &icons,
                 const std::string &icon_dir)
{
   int status = 0;
   for (const auto &file : icons) {
      std::string path = icon_dir + "/" + file.first;
      if (read_file(path.c_str()) != file.second) {
         fprintf(stderr, "make_icon: %s is not what make_icon writes\n", path.c_str());
         status = 1;
      }
   }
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
   bool checking = argc == 5 && strcmp(argv[1], "--check") == 0;
   if (argc != 4 && !checking) {
      fprintf(stderr, "usage: make_icon ICO_PATH XPM_PATH|- ICON_DIR\n"
                      "       make_icon --check ICO_PATH ICON_SOURCE ICON_DIR\n");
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
   auto icons = desktop_icons(icon);
   destroy_bitmap(icon);
   if (checking)
      return check(argv[2], argv[3], ico_text, xpm, icons, argv[4]);
   bool ok = write_file(argv[1], ico_text) && write_file(argv[2], xpm);
   for (const auto &file : icons)
      ok = ok && write_file((std::string(argv[3]) + "/" + file.first).c_str(), file.second);
   return ok ? 0 : 1;
}
