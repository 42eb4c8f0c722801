#include "config/config_app.h"

#include "config/config_dialog.h"

namespace config {

ConfigApp::ConfigApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("ZEKConfig"));
    setWindowIcon(makeConfigIcon());
}

int ConfigApp::run() {
    ConfigDialog dialog;
    dialog.exec();
    return 0;
}

}  // namespace config
