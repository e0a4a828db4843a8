#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two regional editions of the game, in the order they are always handled.
enum class Edition { Latino, Internacional };

inline constexpr std::array<Edition, 2> AllEditions{Edition::Latino, Edition::Internacional};

// The built-in constants of one edition.
struct EditionProfile {
  std::string_view subkeyName;
  std::string_view brokerHost;  // INI key Ip, registry value IP
  std::string_view buddyHost;   // registry value BuddyIP
  std::string_view defaultUrlFetch;
  std::string_view defaultUrlNotice;
  std::string_view defaultUrlForgotPwd;
  std::string_view defaultUrlSignup;
  std::int32_t versionAtDetection;
};

const EditionProfile& ProfileOf(Edition edition);

// "\Latino" or "\Internacional": appended to EditionsKeyPath it names the edition's key.
std::string EditionSuffix(Edition edition);

// The edition whose broker (or buddy) host is exactly `host`, letter case included.
std::optional<Edition> EditionByBrokerHost(std::string_view host);
std::optional<Edition> EditionByBuddyHost(std::string_view host);
