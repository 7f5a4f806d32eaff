// The window tests are one program, ui_tests: each tests/ui/*_test.cpp names its test
// class with KESTRUN_UI_TEST where a program of its own would have QTEST_MAIN, and
// `ui_tests <file name> [Qt Test options]` (e.g. `ui_tests grid_test -v2`) runs that one
// class in the process, with the application QTEST_MAIN would have made. One class per
// process, as before: no test sees another's windows, settings or environment.
#pragma once

#include <QApplication>
#include <QtTest>

using UiTestRun = int (*)(int argc, char** argv);

// Files the class of `sourceFile` (its file name without folder and .cpp) under that
// name; true.
bool RegisterUiTest(const char* sourceFile, UiTestRun run);

// What QTEST_MAIN's main() does, as a function the program's main() calls by name:
// the class's initMain() where it has one (before the application exists), the
// application with Qt Test's settings, then the class's tests.
#define KESTRUN_UI_TEST(TestObject)                                              \
    namespace {                                                                  \
    int RunUiTest(int argc, char** argv)                                         \
    {                                                                            \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();       \
        QApplication app(argc, argv);                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                 \
        TestObject tc;                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                               \
        return QTest::qExec(&tc, argc, argv);                                    \
    }                                                                            \
    [[maybe_unused]] const bool uiTestRegistered = RegisterUiTest(__FILE__, RunUiTest); \
    }
