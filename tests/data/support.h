#pragma once
// What the access layer's tests share: a data directory laid out from the layouts.

#include <string>

namespace support {

// Creates every table a data directory holds, empty, with its tags.
void lay_out_data_directory(const std::string& dir);

}  // namespace support
