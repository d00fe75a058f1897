#include "platform/modem/ssh_host_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/crash_points.h"
#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SshHostKey, MadeOnceForTheBoardsUserAloneAndReadAgain) {
  tw::testing::TempDir dir;
  const fs::path file = dir.path() / "ssh_host_ed25519_key";
  auto made = SshHostKey::load_or_create(file);
  ASSERT_TRUE(std::holds_alternative<SshHostKey>(made)) << std::get<std::string>(made);
  const SshHostKey& key = std::get<SshHostKey>(made);
  EXPECT_TRUE(key.created());
  EXPECT_TRUE(key.fingerprint().starts_with("SHA256:")) << key.fingerprint();
  EXPECT_EQ(key.fingerprint().size(), 7u + 43u);  // SHA-256 in unpadded base64
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_TRUE(tw::testing::read_host_file(file).starts_with("-----BEGIN OPENSSH PRIVATE KEY-----"));
  const std::string public_key = tw::testing::read_host_file(file.string() + ".pub");
  EXPECT_TRUE(public_key.starts_with("ssh-ed25519 AAAA")) << public_key;

  // The next start reads the same key, and lays the public half down again if it went.
  fs::remove(file.string() + ".pub");
  auto again = SshHostKey::load_or_create(file);
  ASSERT_TRUE(std::holds_alternative<SshHostKey>(again)) << std::get<std::string>(again);
  EXPECT_FALSE(std::get<SshHostKey>(again).created());
  EXPECT_EQ(std::get<SshHostKey>(again).fingerprint(), key.fingerprint());
  EXPECT_EQ(tw::testing::read_host_file(file.string() + ".pub"), public_key);
}

TEST(SshHostKey, AKeyOthersMayReadOrThatIsNoKeyIsRefused) {
  tw::testing::TempDir dir;
  const fs::path file = dir.path() / "ssh_host_ed25519_key";
  ASSERT_TRUE(std::holds_alternative<SshHostKey>(SshHostKey::load_or_create(file)));
  ::chmod(file.c_str(), 0640);
  auto open = SshHostKey::load_or_create(file);
  ASSERT_TRUE(std::holds_alternative<std::string>(open));
  EXPECT_EQ(std::get<std::string>(open),
            "the SSH host key " + file.string() +
                " may be read by others (mode 0640); make it the board's user's alone with: "
                "chmod 600 " +
                file.string());

  std::ofstream(file, std::ios::trunc) << "not a key\n";
  ::chmod(file.c_str(), 0600);
  auto garbage = SshHostKey::load_or_create(file);
  ASSERT_TRUE(std::holds_alternative<std::string>(garbage));
  EXPECT_EQ(std::get<std::string>(garbage), "cannot read the SSH host key " + file.string() +
                                                " (move it away and a new one is made)");
}

TEST(SshHostKey, AKillWhileTheKeyIsMadeLeavesNoKeyOrAWholeOne) {
  for (int n = 1;; ++n) {
    tw::testing::TempDir dir;
    const fs::path file = dir.path() / "ssh_host_ed25519_key";
    const bool killed =
        tw::testing::run_killed_at_change(n, [&file] { (void)SshHostKey::load_or_create(file); });
    auto after = SshHostKey::load_or_create(file);
    ASSERT_TRUE(std::holds_alternative<SshHostKey>(after))
        << "killed at change " << n << ": " << std::get<std::string>(after);
    EXPECT_EQ(mode_of(file), 0600u);
    if (!killed) break;
  }
}

}  // namespace
}  // namespace tw::platform
