// main of every test program. A program holds the tests of one test folder;
// each ctest test runs the tests of its own source files through
//   --tv_source=<path from the source root>[,<path>...]
// which narrows gtest's own filter (--gtest_filter, GTEST_FILTER) to the
// tests those files define.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSourceFlag = "--tv_source=";

// gtest's wildcard match: '*' any run of characters, '?' one character.
bool Matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesAny(std::string_view patterns, std::string_view name)
{
    while (true) {
        const std::size_t colon = patterns.find(':');
        if (Matches(patterns.substr(0, colon), name))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

// "positive[-negative]", as gtest reads --gtest_filter.
bool PassesFilter(std::string_view filter, std::string_view name)
{
    const std::size_t dash = filter.find('-');
    const std::string_view positive = filter.substr(0, dash);
    if (!MatchesAny(positive.empty() ? "*" : positive, name))
        return false;
    return dash == std::string_view::npos || !MatchesAny(filter.substr(dash + 1), name);
}

// The compiler may see a source by an absolute or a relative path.
bool DefinedIn(std::string_view file, const std::vector<std::string>& sources)
{
    for (const std::string& s : sources)
        if (file == s || (file.size() > s.size() && file.ends_with(s) && file[file.size() - s.size() - 1] == '/'))
            return true;
    return false;
}

// Under an emulator (TARNVALE_EMULATOR) the kernel cannot start this program
// anew: a death test's child ("threadsafe" style) starts it through the
// emulator instead.
void StartDeathTestChildrenThroughEmulator(int argc, char** argv)
{
    const char* emulator = std::getenv("TARNVALE_EMULATOR");
    if (!emulator || !*emulator)
        return;
    std::vector<std::string> args;
    std::istringstream words(emulator);
    for (std::string word; words >> word;)
        args.push_back(word);
    args.insert(args.end(), argv, argv + argc);
    testing::internal::SetInjectableArgvs(args);
}

} // namespace

int main(int argc, char** argv)
{
    StartDeathTestChildrenThroughEmulator(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with(kSourceFlag)) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
        arg.remove_prefix(kSourceFlag.size());
        while (!arg.empty()) {
            const std::size_t comma = arg.find(',');
            sources.emplace_back(arg.substr(0, comma));
            arg.remove_prefix(comma == std::string_view::npos ? arg.size() : comma + 1);
        }
    }
    if (!sources.empty()) {
        const std::string filter = GTEST_FLAG_GET(filter);
        std::string names;
        int defined = 0;
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const testing::TestSuite& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const testing::TestInfo& info = *suite.GetTestInfo(t);
                if (!DefinedIn(info.file(), sources))
                    continue;
                ++defined;
                const std::string name = std::string(info.test_suite_name()) + "." + info.name();
                if (PassesFilter(filter, name))
                    names += (names.empty() ? "" : ":") + name;
            }
        }
        if (defined == 0) {
            std::fprintf(stderr, "no tests are defined in the files given by %.*s\n",
                         static_cast<int>(kSourceFlag.size() - 1), kSourceFlag.data());
            return 2;
        }
        GTEST_FLAG_SET(filter, names.empty() ? "-*" : names);
    }
    return RUN_ALL_TESTS();
}
