#pragma once

#include <array>

// The values a click copies from an edition key into the client's key, in the order it copies
// them; written out here once, by name, for every test that checks them.
inline constexpr std::array<const char*, 7> kClientValues{
    "Location", "BuddyIP", "IP", "Url_Fetch", "Url_ForgotPwd", "Url_Notice", "Version"};
