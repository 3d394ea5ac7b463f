// The start-up procedure: user name, start directory, the application object and its `do`.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <QFileInfo>

#include "app/core/startup.h"
#include "app/ui/program_windows.h"
#include "app/ui/kovran.h"

int main(int argc, char* argv[]) {
    QElapsedTimer since_launch;
    since_launch.start();
    const std::string user_name = app::user_name_from_argument(argc > 1 ? argv[1] : "");
    // Read before the current directory changes: "kovran.ini" belongs to where the program was started.
    const std::string startdir = app::read_start_directory(QDir::currentPath().toStdString());

    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Kovran");
    const QString program_dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    QDir::setCurrent(program_dir);

    app::kovran::Setup setup;
    setup.where = {program_dir.toStdString(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()};
    setup.brinmoor_startdir = startdir;
    setup.user_name = user_name;
    app::kovran oBrinmoor(std::move(setup));
    app::register_program_windows(oBrinmoor);
    if (qEnvironmentVariableIsSet("KOVRAN_QUIT_WHEN_SHOWN")) {
        // For the start-time benchmark: the start sequence, the main window painted once,
        // then the menu's Exit.
        if (!oBrinmoor.start()) return 1;
        QTimer::singleShot(0, &qapp, [&] {
            std::printf("main window shown after %lld ms\n", static_cast<long long>(since_launch.elapsed()));
            std::fflush(stdout);
            oBrinmoor.BRINMOOR_EXIT();
        });
        return QApplication::exec();
    }
    return oBrinmoor.do_();
}
