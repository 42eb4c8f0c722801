// What the timing programs share for their repeated measurements: the
// --repetitions=N argument bench/run.sh gives them, and a sample's median
// and spread.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

/// N from a --repetitions=N argument (at least 1), else `fallback`.
inline int repetitionsFrom(int argc, char** argv, int fallback) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.rfind("--repetitions=", 0) == 0)
            return std::max(1, std::atoi(argument.c_str() + 14));
    }
    return fallback;
}

/// The median of a sample, with its least and most values.
struct Spread {
    double median = 0, least = 0, most = 0;
};
inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}
