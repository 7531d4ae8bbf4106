// Allegro's file routines, which DUMB's reader goes through too, read a '#'
// in a path as "an object inside a datafile": "/games/C#/sounds.dat" would
// be looked for as object "/sounds.dat" inside a file "/games/C". A data
// file whose folder holds a '#' is therefore opened by its bare name from
// inside its folder, so the check and the loader both see the file itself.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sound/data_folder.h"

namespace fs = std::filesystem;

// The part of PATH after its last folder separator.
static const char *bare_name(const char *path)
{
   const char *name = path;
   for (const char *c = path; *c; c++)
      if (*c == '/' || *c == '\\')
         name = c + 1;
   return name;
}

// Returns the name to open PATH by: PATH itself when it holds no '#';
// otherwise its bare name, after moving into its folder, with the folder to
// come back to in BACK. Returns NULL when the name itself holds a '#' or the
// folder cannot be entered. BACK is empty when nothing moved.
const char *enter_data_folder(const char *path, std::string *back)
{
   back->clear();
   if (!strchr(path, '#'))
      return path;
   const char *name = bare_name(path);
   if (strchr(name, '#'))
      return NULL;
   std::error_code error;
   fs::path here = fs::current_path(error);
   if (error)
      return NULL;
   fs::current_path(fs::path(std::string(path, name)), error);
   if (error)
      return NULL;
   *back = here.string();
   return name;
}

// Returns to the folder enter_data_folder left, if it moved.
void leave_data_folder(const std::string &back)
{
   if (back.empty())
      return;
   std::error_code error;
   fs::current_path(back, error);
}
