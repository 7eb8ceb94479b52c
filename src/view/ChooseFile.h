// chooseFile(): the toolkit's file chooser, opened with its name field ready for a typed name.
#pragma once

namespace kestrune {

// Asks for a file in the toolkit's chooser, as fl_file_chooser does, with
// the name field holding the folder shown and the cursor after it, nothing
// selected: a bare name typed there names a file of that folder, whatever
// the chooser's completion does meanwhile. A typed path stays as typed: an
// absolute one names that file, a relative one a file of the folder shown.
// Null when cancelled; the text stays valid until the next call.
const char* chooseFile(const char* message, const char* pattern, const char* start);

}  // namespace kestrune
