#pragma once
// The image formats Qt can write, offered to the screenshot settings as the program's encoders.
#include <vector>

#include "capture/ImageEncoders.h"

namespace norvalo {

// One entry per kind of image (Qt's names of one MIME type are aliases: "jpg" and "jpeg"), named by
// its longest name in upper case ("JPEG", as settings written on Windows name it), with every name
// as a file extension. BMP, the format settings fall back to, comes first; GIF is left out.
std::vector<CImageEncoderInfo> QtImageEncoders();

// Fills the process's encoder list at start-up and logs what it found. Needs no display.
void DetectEncoders();

}  // namespace norvalo
