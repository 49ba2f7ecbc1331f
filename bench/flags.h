// A bench's own "--name N" flags, taken out of argv before Google Benchmark reads the rest.
#pragma once

#include <cstdlib>
#include <cstring>

namespace bench {

inline int take_flag(int& argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) != 0) continue;
        const int value = std::atoi(argv[i + 1]);
        for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
        argc -= 2;
        return value;
    }
    return fallback;
}

}  // namespace bench
