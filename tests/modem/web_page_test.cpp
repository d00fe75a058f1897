// The web side's page and the caller's address behind a proxy: which requests find a file, and
// whose X-Forwarded-For is believed.
#include "platform/modem/web_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

// Builds a small web folder on disk, loads it with WebPage::load and looks request paths up with
// find, which answers a pointer to the stored file or null. The load yields either a page or an
// error text, so the variant is checked before the page is taken out of it. A separate
// table-driven test passes a peer, a trusted proxy and a header to forwarded_address and shares no
// state with the first.
TEST(WebPage, OnlyTheFoldersOwnFilesAreFoundByTheirExactNames) {
  tw::testing::TempDir dir;
  const auto folder = dir.path() / "web";
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "index.html") << "<title>@BOARD_NAME@</title><h1>@BOARD_NAME@</h1>";
  std::ofstream(folder / "tarnwick.js") << "js";
  std::ofstream(folder / ".hidden") << "no";
  std::ofstream(folder / "sub" / "deep.txt") << "no";
  std::ofstream(dir.path() / "secret.txt") << "no";
  std::filesystem::create_symlink(folder / "sub", folder / "link");

  // The board's name is code page 437 and may hold what HTML must escape.
  auto loaded = WebPage::load(folder, "Tom's <\xC4\xC4> & \"BBS\"");
  // The error text is read only if the assertion fails; on success std::get<std::string> would
  // throw, as the variant then holds the page.
  ASSERT_TRUE(std::holds_alternative<WebPage>(loaded)) << std::get<std::string>(loaded);
  const WebPage& page = std::get<WebPage>(loaded);
  ASSERT_NE(page.find("/"), nullptr);
  EXPECT_EQ(page.find("/")->body,
            "<title>Tom's &lt;\u2500\u2500&gt; &amp; &quot;BBS&quot;</title>"
            "<h1>Tom's &lt;\u2500\u2500&gt; &amp; &quot;BBS&quot;</h1>");
  EXPECT_EQ(page.find("/")->type, "text/html; charset=utf-8");
  // This compares pointers, so both paths must lead to the same stored file and not to two equal
  // copies.
  EXPECT_EQ(page.find("/index.html"), page.find("/"));
  ASSERT_NE(page.find("/tarnwick.js?v=2"), nullptr);
  EXPECT_EQ(page.find("/tarnwick.js")->type, "text/javascript; charset=utf-8");

  // Several of these name things that do exist on disk, such as .hidden, sub/deep.txt and the
  // link, so null here comes from the lookup's rules and not from a missing file.
  for (const char* path :
       {"", "tarnwick.js", "/.hidden", "/sub/deep.txt", "/sub", "/link", "/link/deep.txt",
        "/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "//secret.txt", "/TARNWICK.JS",
        "/tarnwick.js/", "/tarnwick.js%00", "/index.html\\..\\secret.txt"}) {
    EXPECT_EQ(page.find(path), nullptr) << path;
  }
  // The length 18 keeps the zero byte and the ".html" after it; without it the string would end
  // after 12 characters and name the real script.
  const std::string nul("/tarnwick.js\0.html", 18);
  EXPECT_EQ(page.find(nul), nullptr);

  auto empty = WebPage::load(folder / "sub", "X");
  ASSERT_TRUE(std::holds_alternative<std::string>(empty));
  EXPECT_EQ(std::get<std::string>(empty),
            "the page's folder " + (folder / "sub").string() + " holds no index.html");
}

TEST(WebPage, TheForwardedAddressIsBelievedOnlyFromTheTrustedProxy) {
  const struct {
    const char* peer;
    const char* trusted;
    const char* header;
    const char* address;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1", "203.0.113.9", "203.0.113.9"},
      {"127.0.0.1", "127.0.0.1", " 10.1.1.1, 198.51.100.7 ", "198.51.100.7"},  // the proxy's own
      {"127.0.0.1", "127.0.0.1", "2001:db8::5", "2001:db8::5"},
      {"127.0.0.1", "127.0.0.1", "::ffff:203.0.113.9", "203.0.113.9"},
      {"127.0.0.1", "127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", "unknown", "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", "203.0.113.9, ", "127.0.0.1"},
      {"127.0.0.1", "127.0.0.1", "203.0.113.9:4711", "127.0.0.1"},
      {"192.0.2.1", "127.0.0.1", "203.0.113.9", "192.0.2.1"},  // not from the proxy
      {"127.0.0.1", "", "203.0.113.9", "127.0.0.1"},           // no proxy trusted
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forwarded_address(c.peer, c.trusted, c.header), c.address)
        << c.peer << " " << c.trusted << " " << c.header;
  }
}

}  // namespace
}  // namespace tw::platform
