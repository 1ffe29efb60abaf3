#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

// Users and groups known by their numbers alone, which a child process of root's becomes with
// no account made: numbers that no account of the system uses.
struct TestUser {
    uid_t uid = 0;
    gid_t group = 0;             // its own group, which its new files take
    std::vector<gid_t> groups{}; // the other groups it is a member of
};

namespace testUsers {
// The group whose members share a project.
inline constexpr gid_t sharedGroup = 61000;
inline const TestUser memberA{61001, 61001, {sharedGroup}};
inline const TestUser memberB{61002, 61002, {sharedGroup}};
// Of no group the others have.
inline const TestUser outsider{61003, 61003, {}};
} // namespace testUsers

// Makes this process the user for the rest of its life: for a child process of root's.
inline bool becomeUser(const TestUser& user) {
    return ::setgroups(user.groups.size(), user.groups.data()) == 0 && ::setgid(user.group) == 0 &&
           ::setuid(user.uid) == 0;
}
