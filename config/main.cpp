// The settings program: edits "ZEK.cfg" in the working directory.
#include "config/config_app.h"

int main(int argc, char** argv) {
    config::ConfigApp app(argc, argv);
    return app.run();
}
