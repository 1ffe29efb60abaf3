#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Names made beside a file from its name (its staged files, its project's lock file) that may
// not fit within the longest name its folder takes: such a name keeps the start of the file's
// name, cut between characters, and a hash of the whole name, so that two long names that share
// their start still make names of their own, the same in every run.

inline constexpr std::size_t nameHashDigits = 16;

// The longest file name the folder of target takes.
std::size_t longestNameBeside(const std::filesystem::path& target);

// A hash of the whole name in nameHashDigits hexadecimal digits.
std::string nameHash(std::string_view name);

// The first bytes of name, at most count of them, ending between two characters of its UTF-8.
std::string_view cutBetweenCharacters(std::string_view name, std::size_t count);
