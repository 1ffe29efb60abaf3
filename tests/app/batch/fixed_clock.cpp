// Loaded with LD_PRELOAD into a run of the batch program in a test: its clock stands at the
// moment the script player fixes (31 July 2001, noon UTC), so that the dated files of a batch
// run and of the scripted window compare byte for byte.
#include <ctime>

extern "C" std::time_t time(std::time_t* moment) {
    constexpr std::time_t fixed = 996580800;
    if (moment != nullptr)
        *moment = fixed;
    return fixed;
}
