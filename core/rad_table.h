#pragma once

#include <filesystem>
#include <istream>
#include <string>

#include "state/state.h"

namespace diffraction {

inline constexpr int kRadRecords = 635;

// Reads the 635 records of the spectral table from `in` into RAD rows 1..635, counting with N.
// Each record is three whole numbers within -32768..32767; numbers are separated by blanks,
// tabs, line breaks or one comma, in any mix. Whatever follows the 635th record is never read.
// Raises Error naming `file`, the record and the field when the text does not hold them.
void readRadTable(std::istream& in, State& S, const std::string& file);

// Opens `file` and reads the table from it as readRadTable does. Only a regular file is read: a
// named pipe, a socket, a device or a folder raises Error at once, without waiting, even when it
// takes the place of the regular file that was there when the name was checked.
void readRadFile(const std::filesystem::path& file, State& S, const std::string& shown);

}  // namespace diffraction
