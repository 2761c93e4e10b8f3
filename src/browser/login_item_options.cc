/*
 * Holds the defaulted constructors, copies and destructors of the start-at-login data, so that
 * users of the header need not generate them inline.
 */
#include "src/browser/login_item_options.h"

namespace vireo {

LoginLaunchEntry::LoginLaunchEntry() = default;
// Declaring the copy suppresses the implicit move, so moving an entry copies its strings.
LoginLaunchEntry::LoginLaunchEntry(const LoginLaunchEntry& other) = default;
LoginLaunchEntry& LoginLaunchEntry::operator=(const LoginLaunchEntry& other) =
    default;
LoginLaunchEntry::~LoginLaunchEntry() = default;

LoginItemOptions::LoginItemOptions() = default;
LoginItemOptions::LoginItemOptions(const LoginItemOptions& other) = default;
LoginItemOptions& LoginItemOptions::operator=(const LoginItemOptions& other) =
    default;
LoginItemOptions::~LoginItemOptions() = default;

LoginItemQuery::LoginItemQuery() = default;
LoginItemQuery::LoginItemQuery(const LoginItemQuery& other) = default;
LoginItemQuery::~LoginItemQuery() = default;

}  // namespace vireo
