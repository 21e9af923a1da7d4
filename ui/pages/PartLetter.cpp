#include "ui/pages/PartLetter.h"

QString PartLetter(int index)
{
    if (index < 0)
        return QStringLiteral("?");
    int code = 'A' + index;
    if (code >= 0x7F)
        code += 0xA1 - 0x7F;
    if (code >= 0xD800)  // far past the model's limit; never a surrogate
        return QStringLiteral("?");
    return QString(QChar(static_cast<char16_t>(code)));
}
