// Allegro's file routines, which DUMB's reader goes through too, read a '#'
// in a path as "an object inside a datafile": "/games/C#/sounds.dat" would
// be looked for as object "/sounds.dat" inside a file "/games/C". A data
// file whose folder holds a '#' is therefore opened by its bare name from
// inside its folder, so the check and the loader both see the file itself.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sound/data_folder.h"
#include "state/platform.h"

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

// Notes in BACK the current folder: its name, or where it has none (it was
// deleted, on a system that allows that) the platform's hold of it. False
// when neither can be had.
static bool note_current_folder(DATA_FOLDER_BACK *back)
{
   std::error_code error;
   fs::path here = fs::current_path(error);
   if (!error) {
      back->path = here.string();
      return true;
   }
   back->folder = hold_current_folder();
   return back->folder != -1;
}

// Returns the name to open PATH by: PATH itself when it holds no '#';
// otherwise its bare name, after moving into its folder, with the folder to
// come back to in BACK. Returns NULL when the name itself holds a '#' or the
// folder cannot be entered. BACK is empty when nothing moved.
const char *enter_data_folder(const char *path, DATA_FOLDER_BACK *back)
{
   *back = DATA_FOLDER_BACK{};
   if (!strchr(path, '#'))
      return path;
   const char *name = bare_name(path);
   if (strchr(name, '#') || !note_current_folder(back))
      return NULL;
   std::error_code error;
   fs::current_path(fs::path(std::string(path, name)), error);
   if (error) {
      leave_data_folder(back);
      return NULL;
   }
   return name;
}

// Returns to the folder enter_data_folder left, if it moved.
void leave_data_folder(DATA_FOLDER_BACK *back)
{
   std::error_code error;
   if (!back->path.empty())
      fs::current_path(back->path, error);
   return_to_held_folder(back->folder);
   *back = DATA_FOLDER_BACK{};
}
