// The window tests' program: `ui_tests <test> [Qt Test options]` runs the one test class
// filed under <test> (its file's name in tests/ui, e.g. grid_test) in this process.
// Without a known name it lists the names and fails.
#include "ui/ui_test.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled before main() by the test files' static registrations, in any order.
std::map<std::string, UiTestRun>& Tests()
{
    static std::map<std::string, UiTestRun> tests;
    return tests;
}

}  // namespace

bool RegisterUiTest(const char* sourceFile, UiTestRun run)
{
    std::string name(sourceFile);
    name = name.substr(name.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0)
        name.resize(name.size() - 4);
    if (!Tests().emplace(name, run).second) {
        std::fprintf(stderr, "ui_tests: two test classes are filed under %s\n", name.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char** argv)
{
    const auto test = argc > 1 ? Tests().find(argv[1]) : Tests().end();
    if (test == Tests().end()) {
        std::fprintf(stderr, "%s%s%s", argc > 1 ? "ui_tests: no test named " : "",
                     argc > 1 ? argv[1] : "", argc > 1 ? "\n" : "");
        std::fprintf(stderr, "usage: ui_tests <test> [Qt Test options]; the tests:\n");
        for (const auto& [name, run] : Tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The class's program sees its own options only: the name is taken out.
    std::vector<char*> args(argv, argv + argc);
    args.erase(args.begin() + 1);
    args.push_back(nullptr);
    return test->second(argc - 1, args.data());
}
