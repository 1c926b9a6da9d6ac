/*
 * Turns an elapsed time into a rough phrase, taking the first limit that the time falls below.
 */
#include "app/screens/splash/relative_time.h"

#include <cmath>

namespace tavrel {

namespace {

std::string counted(double count, const char *unit)
{
    return std::to_string(static_cast<long long>(std::llround(count))) + " " + unit;
}

// The counted ranges start at 1.5 or 2 units, so rounding never gives 1 and the plural always
// fits: 90 seconds are 1.5 minutes and read "2 minutes", 60 days read "2 months". The limits must
// stay in rising order.
std::string phrase(double seconds)
{
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    if (seconds < 45)
        return "a moment";
    if (seconds < 90)
        return "a minute";
    if (minutes < 45)
        return counted(minutes, "minutes");
    if (minutes < 90)
        return "about an hour";
    if (hours < 24)
        return counted(hours, "hours");
    if (hours < 48)
        return "a day";
    if (days < 30)
        return counted(days, "days");
    if (days < 60)
        return "about a month";
    if (days < 365)
        return counted(days / 30, "months");
    if (days < 2 * 365)
        return "about a year";
    return counted(days / 365, "years");
}

} // namespace

std::string timeAgo(std::chrono::seconds elapsed)
{
    return phrase(double(std::max<std::chrono::seconds::rep>(elapsed.count(), 0))) + " ago";
}

} // namespace tavrel
