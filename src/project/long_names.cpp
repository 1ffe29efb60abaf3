/*
 * Fits names derived from a file's name within a folder. It offers three helpers: the folder's
 * name limit, a fixed-width hexadecimal hash of the name, and a prefix that never splits a UTF-8
 * sequence.
 */
#include "project/long_names.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

std::size_t longestNameBeside(const std::filesystem::path& target) {
    // A target without a folder part is asked about the current folder instead.
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// FNV-1a.
std::string nameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text(nameHashDigits, '0');
    for (std::size_t k = nameHashDigits; k-- > 0; hash >>= 4)
        text[k] = digits[hash & 0xf];
    return text;
}

std::string_view cutBetweenCharacters(std::string_view name, std::size_t count) {
    std::size_t cut = std::min(name.size(), count);
    // Backs up over continuation bytes so that the cut never splits a sequence. A cut at the end
    // of the name, or at 0, stands.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
        --cut;
    return name.substr(0, cut);
}
