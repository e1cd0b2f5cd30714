/*
 * Keeps the process-wide state of a fuzz target: start() stores the path that home() returns, so
 * home() is empty before it.
 */
#include "FuzzSupport.h"

#include "TestHome.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

QString &homePath()
{
    static QString path;
    return path;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

void start()
{
    qInstallMessageHandler(quiet);
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication holds on to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    homePath() = testsupport::useFreshHome();
}

QString home()
{
    return homePath();
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
