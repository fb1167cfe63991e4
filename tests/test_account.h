// The unprivileged account that tests running as root start compositors,
// xscreensaver and another user's processes as (they refuse root, or need a
// second user): FIRE_TEST_ACCOUNT, else fire-tests, which
// scripts/install-deps --tests makes when run as root or with sudo.

#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_account {

inline std::string Name() {
  const char* name = std::getenv("FIRE_TEST_ACCOUNT");
  return name != nullptr && *name != '\0' ? name : "fire-tests";
}

// Why a test that runs as root and needs the account cannot run; empty when
// it can (the account exists, or the test is not root and needs none).
inline std::string Missing() {
  if (geteuid() != 0 || getpwnam(Name().c_str()) != nullptr) return "";
  return "running as root without the account " + Name() + " (scripts/install-deps --tests makes it)";
}

}  // namespace test_account
