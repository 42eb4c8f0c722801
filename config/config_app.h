// The settings program's application object: it shows the one settings
// dialog, modal, and ends as soon as the dialog closes.
#pragma once

#include <QApplication>

namespace config {

class ConfigApp : public QApplication {
    Q_OBJECT

public:
    ConfigApp(int& argc, char** argv);

    /// Runs the dialog to its end; the program's exit code (always 0, since
    /// neither OK nor Cancel is a failure).
    int run();
};

}  // namespace config
