/*
 * Converts the core's std::string name to the QString widgets take.
 */
#include "ui/pages/PartLetter.h"

#include "model/UniquePartName.h"

QString PartLetter(int index) { return QString::fromStdString(UniquePartName(index)); }
