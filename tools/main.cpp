/*
 * Starts the demo server as a console program that needs no display. Options are checked first,
 * then the data folder, the database and the port, and a failure in one of these ends the process
 * before the event loop starts. After that the work is driven by signals: one handler reports the
 * media, the other prints the address or ends the program. The exit status is 2 for a bad port
 * number and 1 for a failed step later on.
 */
#include "demoserver/DemoContent.h"
#include "demoserver/DemoServer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The server draws its pictures off screen; it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable must be set before it; a
    // value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local demo server for the Velmora client, on 127.0.0.1 only."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default 8848)."),
                                        QStringLiteral("port"), QStringLiteral("8848"));
    // The generic location carries no application name, so the server's own folder is appended
    // below.
    QString dataDefault = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataDefault.isEmpty())
        dataDefault = QDir::homePath() + QStringLiteral("/.local/share");
    dataDefault += QStringLiteral("/velmora-demo-server");
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Folder for the server's database, media and uploads (default %1).")
            .arg(dataDefault),
        QStringLiteral("dir"), dataDefault);
    parser.addOption(portOption);
    parser.addOption(dataOption);
    // Ends the process itself on --help, --version or an unknown option, so none of these creates
    // a folder.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    // The range is checked before the port is narrowed to quint16: 65537 would otherwise wrap to
    // 1.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "velmora-demo-server: bad port " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    const QString dataDir = parser.value(dataOption);
    if (!QDir().mkpath(dataDir)) {
        err << "velmora-demo-server: cannot create " << dataDir << Qt::endl;
        return 1;
    }

    demo::DemoServer server(dataDir);
    if (!server.store().isOpen()) {
        err << "velmora-demo-server: cannot open the database in " << dataDir << Qt::endl;
        return 1;
    }
    // The port is tried at once, so a taken one is reported before the media are made.
    {
        // The inner block destroys the probe, which frees the port for the server. Another program
        // may take it in between, so the ready handler checks again.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, quint16(port))) {
            err << "velmora-demo-server: cannot listen on 127.0.0.1:" << port << Qt::endl;
            return 1;
        }
    }
    out << "Data folder: " << QDir(dataDir).absolutePath() << Qt::endl;
    out << "Making the demo media; the server listens once they exist." << Qt::endl;

    // The handlers capture main's locals by reference, which stay alive while exec() runs below.
    QObject::connect(&server.content(), &demo::DemoContent::finished, &app, [&] {
        const QStringList failed = server.content().failures();
        if (failed.isEmpty())
            out << "Demo media ready." << Qt::endl;
        else
            out << "Demo media ready; could not make: " << failed.join(QStringLiteral(", "))
                << Qt::endl;
    });
    QObject::connect(&server, &demo::DemoServer::ready, &app, [&](bool listening) {
        if (!listening) {
            err << "velmora-demo-server: cannot listen on 127.0.0.1:" << port << Qt::endl;
            QCoreApplication::exit(1);
            return;
        }
        out << "Velmora demo server on " << server.baseUrl() << Qt::endl;
        out << "Use it with: VELMORA_SERVER=" << server.baseUrl() << Qt::endl;
        out << "Verification codes are printed here." << Qt::endl;
    });
    server.listenOnLoopbackWhenReady(quint16(port));
    return app.exec();
}
