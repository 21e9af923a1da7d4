#include "catalogue/ScriptCatalogue.h"

#include <cctype>
#include <cstddef>

namespace {

bool EqualWithoutCase(char x, char y)
{
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

}  // namespace

// Scores a query against a candidate name. The arithmetic is single precision
// with the running sum rounded to float after every addition: FindScript's
// choices between close names, and so the scripts a stored project gets back,
// depend on these exact values.
float NameSimilarity(const std::string& query, const std::string& candidate)
{
    const size_t lengthA = query.size();
    const size_t lengthB = candidate.size();
    if (lengthA == 0)
        return 0.0f;
    const float longest = static_cast<float>(lengthA > lengthB ? lengthA : lengthB);

    float sum = 0.0f;
    size_t a = 0;
    size_t b = 0;
    while (a < lengthA && b < lengthB) {
        if (query[a] == candidate[b]) {
            sum = sum + 1.0f / longest;
            ++a;
            ++b;
        } else if (EqualWithoutCase(query[a], candidate[b])) {
            sum = sum + 0.9f / longest;
            ++a;
            ++b;
        } else {
            // The nearest pair of matching characters ahead, by the skipped count;
            // on a tie the one that skips less of the query.
            size_t bestDistance = SIZE_MAX;
            size_t bestA = lengthA;
            size_t bestB = lengthB;
            for (size_t a2 = a; a2 < lengthA; ++a2) {
                if (a2 - a >= bestDistance)
                    break;
                for (size_t b2 = b; b2 < lengthB; ++b2) {
                    const size_t distance = (a2 - a) + (b2 - b);
                    if (distance >= bestDistance)
                        break;
                    if (EqualWithoutCase(query[a2], candidate[b2])) {
                        bestDistance = distance;
                        bestA = a2;
                        bestB = b2;
                        break;
                    }
                }
            }
            a = bestA;
            b = bestB;
        }
    }

    // The thresholds are compared in double, as written (only 0.9 is a float constant).
    if (static_cast<double>(sum) > 0.99)
        return 1.0f;
    if (static_cast<double>(sum) < 0.01)
        return 0.0f;
    return sum;
}
