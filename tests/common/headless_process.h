// Running the real program from a test with no display and no platform
// chosen, as a script or another editor would.
#pragma once

#include <QProcessEnvironment>

namespace q32::test {

inline QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

} // namespace q32::test
