#pragma once
// The compressed MusicXML file (.mxl): a ZIP archive holding the MIME type
// (first and stored, as the container format asks), META-INF/container.xml
// naming the score as its root file, and the score itself, deflated. The
// archive carries no clock time (its entries are dated 1980-01-01), so the
// same score always gives the same bytes.
#include <string>

// `scoreName` is the score's file name inside the archive ("song.musicxml").
std::string MakeMxlContainer(const std::string& scoreName, const std::string& scoreText);
