// Whole-file byte I/O, for chunks saved and restored by the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False with `error` set when the file cannot be opened or read.
bool readBinaryFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);
bool writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data, std::string& error);
