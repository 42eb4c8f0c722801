// What a program said (its standard error, say), read line by line, for
// tests that expect a message once and only once.
#pragma once

#include <sstream>
#include <string>

namespace test_text {

// The lines of `said` that name `part`.
inline int linesNaming(const std::string& said, const std::string& part) {
    std::istringstream lines(said);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

}  // namespace test_text
