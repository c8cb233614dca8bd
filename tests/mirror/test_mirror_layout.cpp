#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mirror/AddressResolver.h"
#include "mirror/MirrorLayout.h"

namespace {

using mirror::MirrorLayout;

struct PathCase {
    std::string address;
    std::string contentType;
    std::string path;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.address << " (" << c.contentType << ")";
}

class LocalPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(LocalPaths, MirrorTheSite) {
    const MirrorLayout layout("http://site.test/docs/start.html");
    ASSERT_TRUE(layout.Valid());
    EXPECT_EQ(layout.LocalPath(GetParam().address, GetParam().contentType), GetParam().path);
}

const PathCase kPathCases[] = {
    {"http://site.test/", "", "index.html"},
    {"http://site.test/docs/a.html", "", "docs/a.html"},
    {"http://site.test/other/a.html", "", "other/a.html"},
    {"http://site.test/docs/", "text/html", "docs/index.html"},
    {"http://site.test/docs/../img/x.png", "", "img/x.png"},
    {"http://site.test/docs/a.html#part", "", "docs/a.html"},
    {"http://SITE.test:80/X/Y.PNG", "", "X/Y.PNG"},
    {"http://site.test/about", "", "about"},
    {"http://site.test/about", "text/html; charset=utf-8", "about.html"},
    {"http://site.test/about", "application/xhtml+xml", "about.html"},
    {"http://site.test/Page.HTM", "text/html", "Page.HTM"},
    {"http://site.test/data.json", "application/json", "data.json"},
    {"http://site.test/a.php?x=1&y=2", "", "a.php@x=1&y=2"},
    {"http://site.test/a.php?x=1&y=2", "text/html", "a.php@x=1&y=2.html"},
    {"http://site.test/a.php?x=2&y=2", "text/html", "a.php@x=2&y=2.html"},
    {"http://site.test/?p=2", "text/html", "index.html@p=2.html"},
    {"http://site.test/a?b/c@d", "", "a@b%2Fc%40d"},
    {"http://site.test/a?", "", "a"},
    {"http://site.test/a@b", "", "a%40b"},
    {"https://cdn.test/lib/s.js", "", "_hosts/https/cdn.test/lib/s.js"},
    {"https://site.test/x", "", "_hosts/https/site.test/x"},
    {"http://site.test:8080/x", "", "_hosts/http/site.test@8080/x"},
    {"http://[::1]:8080/", "text/html", "_hosts/http/%5B%3A%3A1%5D@8080/index.html"},
    {"http://user:secret@site.test/x", "", "x"},
    {"http://site.test/_hosts/x", "", "%5Fhosts/x"},
    {"http://site.test/_HOSTS", "", "%5FHOSTS"},
    {"http://site.test/a/_hosts/x", "", "a/_hosts/x"},
    {"https://cdn.test/_hosts/x", "", "_hosts/https/cdn.test/_hosts/x"},
    {"http://site.test/a%2Fb", "", "a%2Fb"},
    {"http://site.test/a%2fb", "", "a%2Fb"},
    {"http://site.test/%2e%2e/x", "", "%2E%2E/x"},
    {"http://site.test/%2E", "", "%2E"},
    {"http://site.test/caf%C3%A9.html", "", "caf\xC3\xA9.html"},
    {"http://site.test/caf%C3.html", "", "caf%C3.html"},
    {"http://site.test/a%7Eb%41", "", "a~bA"},
    {"http://site.test/a%FFb%00c", "", "a%FFb%00c"},
    {"http://site.test/a:b*c|d", "", "a%3Ab%2Ac%7Cd"},
    {"http://site.test/a b", "", "a%20b"},
    {"http://site.test/100%", "", "100%25"},
    {"http://site.test/a//b", "", "a/b"},
    {"mailto:x@site.test", "", ""},
    {"ftp://site.test/x", "", ""},
    {"not an address", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Addresses, LocalPaths, ::testing::ValuesIn(kPathCases));

TEST(MirrorLayout, ShortensLongNamesKeepingTheirExtension) {
    const MirrorLayout layout("http://site.test/");
    const std::string longName(300, 'a');
    const std::string first = layout.LocalPath("http://site.test/d/" + longName + ".html");
    const std::string second = layout.LocalPath("http://site.test/d/" + longName + "b.html");
    ASSERT_EQ(first.substr(0, 2), "d/");
    EXPECT_LE(first.size() - 2, 255u);
    EXPECT_EQ(first.substr(first.size() - 5), ".html");
    EXPECT_EQ(first.substr(2, 10), "aaaaaaaaaa");
    EXPECT_NE(first, second);
    EXPECT_EQ(first, layout.LocalPath("http://site.test/d/" + longName + ".html"));
    const std::string folder =
        layout.LocalPath("http://site.test/" + longName + "/x?" + longName, "text/html");
    const std::size_t slash = folder.find('/');
    EXPECT_LE(slash, 255u);
    EXPECT_LE(folder.size() - slash - 1, 255u);
    EXPECT_EQ(folder.substr(folder.size() - 5), ".html");
}

TEST(MirrorLayout, ShortensWithoutCuttingAnEscape) {
    const MirrorLayout layout("http://site.test/");
    std::string name;
    for (int k = 0; k < 100; ++k) name += "%3A";
    const std::string path = layout.LocalPath("http://site.test/" + name);
    const std::size_t tilde = path.find('~');
    ASSERT_NE(tilde, std::string::npos);
    EXPECT_EQ((tilde) % 3, 0u) << path;
}

struct RelativeCase {
    std::string from;
    std::string to;
    std::string reference;
};

void PrintTo(const RelativeCase& c, std::ostream* os) {
    *os << c.from << " -> " << c.to;
}

class RelativeReferences : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeReferences, LeadFromOneFileToTheOther) {
    EXPECT_EQ(mirror::RelativeReference(GetParam().from, GetParam().to), GetParam().reference);
}

// What a browser makes of the reference on the page at "from" is the file at "to".
TEST_P(RelativeReferences, ResolveToTheFile) {
    const mirror::AddressResolver page("http://x.test/" + GetParam().from);
    const std::optional<std::string> resolved = page.Resolve(GetParam().reference);
    const std::optional<std::string> file = mirror::NormalizeAddress(
        "http://x.test/" + mirror::RelativeReference("index.html", GetParam().to));
    ASSERT_TRUE(resolved && file);
    EXPECT_EQ(*resolved, *file);
}

const RelativeCase kRelativeCases[] = {
    {"index.html", "docs/a.html", "docs/a.html"},
    {"docs/a.html", "docs/b.html", "b.html"},
    {"docs/a.html", "docs/a.html", "a.html"},
    {"docs/a.html", "index.html", "../index.html"},
    {"docs/x/a.html", "img/b.png", "../../img/b.png"},
    {"docs/a.html", "docs2/b.html", "../docs2/b.html"},
    {"a/b/c.html", "a/b", "../b"},
    {"a/b.html", "a/b/c.html", "b/c.html"},
    {"x.html", "a%20b.html", "a%2520b.html"},
    {"x.html", "my file.pdf", "my%20file.pdf"},
    {"x.html", "caf\xC3\xA9.html", "caf%C3%A9.html"},
    {"x.html", "a:b.html", "./a:b.html"},
    {"d/x.html", "a:b.html", "../a:b.html"},
    {"x.html", "q.php@a=1&b=2.html", "q.php@a=1&b=2.html"},
    {"x.html", "a#b?c.html", "a%23b%3Fc.html"},
    {"docs/x.html", "_hosts/https/cdn.test/s.js", "../_hosts/https/cdn.test/s.js"},
};

INSTANTIATE_TEST_SUITE_P(Paths, RelativeReferences, ::testing::ValuesIn(kRelativeCases));

TEST(MirrorLayout, RecognisesHtmlContentTypes) {
    for (const char* type :
         {"text/html", "TEXT/HTML", " text/html ; charset=utf-8", "application/xhtml+xml"})
        EXPECT_TRUE(mirror::IsHtmlContentType(type)) << type;
    for (const char* type : {"", "text/plain", "text/htmlx", "image/png", "text/css"})
        EXPECT_FALSE(mirror::IsHtmlContentType(type)) << type;
}

}  // namespace
