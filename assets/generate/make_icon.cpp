// make_icon ICO_PATH XPM_PATH ICON_DIR: draws the game's 16 by 16 icon (the
// player's yellow "@" firing at green text, in the game's own font and
// colours) and writes it as the Windows .ico for assets/kx52.rc (the
// picture scaled up pixel for pixel to every size from 16 to 256), as the
// XPM array that ports/allegro-x11/window_icon.cpp holds for X11 (XPM_PATH
// "-" prints it), and into ICON_DIR as the installed desktop icons:
// kx52-SIZE.png at the sizes of the hicolor theme, and kx52.svg; and there
// too the browser page's icons, kx52-192.png and kx52-512.png, and its
// maskable icon kx52-maskable-512.png. libpng writes the PNGs.
//
// make_icon --check ICO_PATH ICON_SOURCE ICON_DIR: exit status 0 when the
// .ico and the icons are byte for byte what this tool writes and the source
// file holds the XPM array verbatim; 1 with a message naming the stale file
// otherwise.
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <allegro.h>
#include <png.h>

constexpr int ICON_SIZE = 16;
// The hicolor theme's sizes the desktop icons are written at.
constexpr int PNG_SIZES[] = {16, 32, 48, 64, 128, 256};
// The sizes the web app manifest of the browser page names.
constexpr int WEB_SIZES[] = {192, 512};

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

// The picture as the C++ array window_icon.cpp holds: one character per pixel,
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

// How a PNG holds the picture: as palette indices (the desktop icons, a few
// hundred bytes), or as opaque 8-bit red, green, blue and alpha (the .ico's
// large image, the form Windows' own PNG icons take).
enum PNG_FORM { PNG_PALETTE, PNG_RGBA };

// The rows of the picture scaled to SIZE by SIZE, each pixel a square
// block: one palette index a pixel, or its four bytes.
static std::vector<BYTES> png_rows(BITMAP *icon, const COLOURS &colours, int size, PNG_FORM form)
{
   std::vector<BYTES> rows(size);
   int scale = size / icon->w;
   for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
         int p = getpixel(icon, x / scale, y / scale);
         if (form == PNG_PALETTE)
            rows[y].push_back(colour_index(icon, colours, x / scale, y / scale));
         else
            rows[y].insert(rows[y].end(), {(unsigned char)getr32(p), (unsigned char)getg32(p),
                                           (unsigned char)getb32(p), 255});
      }
   return rows;
}

// libpng's output: appended to the string the PNG is built in.
static void append_png(png_structp png, png_bytep data, png_size_t length)
{
   static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), length);
}

// Nothing to flush: the PNG is built in memory.
static void flush_png(png_structp)
{
}

// Encodes SIZE by SIZE rows as a PNG of TYPE and DEPTH (with PALETTE when
// TYPE has one) into OUT, compressed by libpng as tightly as zlib goes.
// False when libpng fails; it says why on stderr.
static bool encode_png(std::string *out, int size, int depth, int type,
                       const std::vector<png_color> &palette, std::vector<png_bytep> &rows)
{
   png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
   png_infop info = png ? png_create_info_struct(png) : NULL;
   if (!info) {
      png_destroy_write_struct(&png, NULL);
      return false;
   }
   // libpng reports an error by jumping back here.
   if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
   }
   png_set_write_fn(png, out, append_png, flush_png);
   png_set_IHDR(png, info, size, size, depth, type, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
   if (type == PNG_COLOR_TYPE_PALETTE)
      png_set_PLTE(png, info, palette.data(), palette.size());
   png_set_compression_level(png, 9);
   png_set_rows(png, info, rows.data());
   // Packing: the rows hold one palette index a byte, the PNG as many as fit.
   png_write_png(png, info, PNG_TRANSFORM_PACKING, NULL);
   png_destroy_write_struct(&png, &info);
   return true;
}

// The picture scaled to SIZE by SIZE as a PNG in FORM; a palette PNG has as
// few bits per pixel as its colours need. Empty when libpng fails.
static std::string png_bytes(BITMAP *icon, int size, PNG_FORM form)
{
   COLOURS colours = palette_of(icon);
   std::vector<BYTES> rows = png_rows(icon, colours, size, form);
   std::vector<png_bytep> row_pointers;
   for (BYTES &row : rows)
      row_pointers.push_back(row.data());
   std::vector<png_color> palette;
   for (int c : colours)
      palette.push_back({(png_byte)getr32(c), (png_byte)getg32(c), (png_byte)getb32(c)});
   int n = colours.size();
   int depth = form == PNG_RGBA ? 8 : n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
   int type = form == PNG_RGBA ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_PALETTE;
   std::string out;
   if (!encode_png(&out, size, depth, type, palette, row_pointers))
      return std::string();
   return out;
}

// The sizes of the .ico's images: Windows shows the one nearest to what it
// needs (16 in the title bar, 32 to 256 in Explorer and the taskbar). The
// 16 by 16 one comes first, for readers that take the first.
constexpr int ICO_SIZES[] = {16, 32, 48, 64, 128, 256};
// The images up to this size are 24-bit bitmaps, which every reader knows;
// larger ones are PNGs, as Windows stores its 256 pixel icons.
constexpr int ICO_LARGEST_BITMAP = 128;

// One SIZE by SIZE image of the .ico at 24 bits per pixel: the bitmap
// header, the colour rows bottom up in blue-green-red order, and an
// all-clear AND mask, so the icon is opaque; rows are padded to 4 bytes.
static BYTES ico_bitmap(BITMAP *icon, int size)
{
   const unsigned row = (size * 3 + 3) / 4 * 4;
   const unsigned mask_row = (size + 31) / 32 * 4;
   BYTES out;
   put_le(out, 40, 4);                   // BITMAPINFOHEADER
   put_le(out, size, 4);
   put_le(out, 2 * size, 4);             // colour rows and mask rows
   put_le(out, 1, 2);
   put_le(out, 24, 2);
   put_le(out, 0, 4);                    // uncompressed
   put_le(out, (row + mask_row) * size, 4);
   for (int k = 0; k < 4; k++)
      put_le(out, 0, 4);                 // resolution, palette counts
   int scale = size / ICON_SIZE;
   for (int y = size - 1; y >= 0; y--) {
      for (int x = 0; x < size; x++) {
         int p = getpixel(icon, x / scale, y / scale);
         out.insert(out.end(), {(unsigned char)getb32(p), (unsigned char)getg32(p),
                                (unsigned char)getr32(p)});
      }
      out.insert(out.end(), row - size * 3, 0);
   }
   out.insert(out.end(), mask_row * size, 0);
   return out;
}

// The .ico: the directory of its images, then the images in that order.
// Empty when the PNG cannot be made.
static std::string ico_bytes(BITMAP *icon)
{
   std::vector<BYTES> images;
   for (int size : ICO_SIZES) {
      if (size <= ICO_LARGEST_BITMAP) {
         images.push_back(ico_bitmap(icon, size));
         continue;
      }
      std::string png = png_bytes(icon, size, PNG_RGBA);
      if (png.empty())
         return std::string();
      images.push_back(BYTES(png.begin(), png.end()));
   }
   BYTES out;
   put_le(out, 0, 2);                    // reserved
   put_le(out, 1, 2);                    // an icon, not a cursor
   put_le(out, images.size(), 2);
   unsigned offset = 6 + 16 * images.size();
   for (size_t k = 0; k < images.size(); k++) {
      int size = ICO_SIZES[k];
      out.push_back(size & 0xff);        // width and height; 0 stands for 256
      out.push_back(size & 0xff);
      out.push_back(0);                  // no palette
      out.push_back(0);                  // reserved
      put_le(out, 1, 2);                 // planes
      put_le(out, size <= ICO_LARGEST_BITMAP ? 24 : 32, 2);
      put_le(out, images[k].size(), 4);
      put_le(out, offset, 4);
      offset += images[k].size();
   }
   for (const BYTES &image : images)
      out.insert(out.end(), image.begin(), image.end());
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

// The desktop and web icons by file name within ICON_DIR.
static std::vector<std::pair<std::string, std::string>> desktop_icons(BITMAP *icon)
{
   std::vector<std::pair<std::string, std::string>> files;
   std::vector<int> sizes(std::begin(PNG_SIZES), std::end(PNG_SIZES));
   sizes.insert(sizes.end(), std::begin(WEB_SIZES), std::end(WEB_SIZES));
   for (int size : sizes)
      files.push_back({"kx52-" + std::to_string(size) + ".png", png_bytes(icon, size, PNG_PALETTE)});
   // The web app's maskable icon: the picture in the middle half of a black
   // square, inside the circle a launcher may cut the icon to.
   BITMAP *padded = create_bitmap_ex(32, 2 * ICON_SIZE, 2 * ICON_SIZE);
   if (padded) {
      clear_to_color(padded, makecol(0, 0, 0));
      blit(icon, padded, 0, 0, ICON_SIZE / 2, ICON_SIZE / 2, ICON_SIZE, ICON_SIZE);
      files.push_back({"kx52-maskable-512.png", png_bytes(padded, 512, PNG_PALETTE)});
      destroy_bitmap(padded);
   }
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
   std::string ico_text = ico_bytes(icon);
   std::string xpm = xpm_text(icon);
   auto icons = desktop_icons(icon);
   destroy_bitmap(icon);
   bool encoded = !ico_text.empty();
   for (const auto &file : icons)
      encoded = encoded && !file.second.empty();
   if (!encoded) {
      fprintf(stderr, "make_icon: libpng could not write the icons\n");
      return 1;
   }
   if (checking)
      return check(argv[2], argv[3], ico_text, xpm, icons, argv[4]);
   bool ok = write_file(argv[1], ico_text) && write_file(argv[2], xpm);
   for (const auto &file : icons)
      ok = ok && write_file((std::string(argv[3]) + "/" + file.first).c_str(), file.second);
   return ok ? 0 : 1;
}
