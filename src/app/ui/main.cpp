// The start-up procedure: user name, start directory, the application object and its `do`.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/core/startup.h"
#include "app/ui/catalogue.h"
#include "app/ui/kovran.h"

int main(int argc, char* argv[]) {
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
    return oBrinmoor.do_();
}
