// PNG files of 0xAARRGGBB pixels, for hosts and tools that save or compare
// what an editor shows. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGBA. False with error set when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error);

// Reads any PNG into 0xAARRGGBB words. False with error set on failure.
bool readPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
                 std::string& error);
