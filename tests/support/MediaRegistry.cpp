// Makes the media backend's plugin registry that the tests share, before any of them starts: a
// backend that finds none scans every plugin first, for seconds, and tests starting together
// would each do so inside their first timed wait. Loading the backend once writes the registry
// named by GST_REGISTRY, or brings an old one up to date.
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString registry = qEnvironmentVariable("GST_REGISTRY");
    if (registry.isEmpty()) {
        std::fprintf(stderr, "GST_REGISTRY names no registry for the tests\n");
        return 1;
    }
    {
        // Making a player loads the backend, which reads or writes the registry.
        QMediaPlayer player;
    }
    if (!QFile::exists(registry)) {
        std::fprintf(stderr, "loading the media backend wrote no registry at %s\n",
                     qPrintable(registry));
        return 1;
    }
    std::printf("media registry ready at %s\n", qPrintable(registry));
    return 0;
}
