/*
 * Reads a number field's text in one pass over blanks, sign and digits; Parse tells a field
 * without digits from one holding 0, and Read turns both into 0.
 */
#include "ui/pages/DecimalField.h"

#include <limits>

std::optional<int32_t> DecimalField::Parse(const QString& text, int maxChars)
{
    const QString cut = text.left(maxChars);
    int i = 0;
    while (i < cut.size() && (cut[i] == u' ' || cut[i] == u'\t' || cut[i] == u'\n' || cut[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < cut.size() && (cut[i] == u'+' || cut[i] == u'-')) {
        negative = cut[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    bool any = false;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < cut.size() && cut[i] >= u'0' && cut[i] <= u'9'; ++i) {
        any = true;
        // Adding digits stops once the value passes the int range, so the int64_t cannot overflow:
        // 99999999999 stops at 9999999999 and is then held at 2147483647.
        if (value < kLimit)
            value = value * 10 + (cut[i].unicode() - u'0');
    }
    if (!any)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        value = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t DecimalField::Read(const QString& text, int maxChars) { return Parse(text, maxChars).value_or(0); }
